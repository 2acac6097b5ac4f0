#pragma once

#include "core/CRefCounted.h"
#include "core/containers/Map.h"
#include "core/containers/String.h"

namespace qen {

class IXMLReader;

// The localisation table: 8-bit keys (case-sensitive) to the wide texts the
// player reads. Texts refer to entries as %KEY% (expand), and an entry may
// carry up to four #P markers that callers fill in (format). One instance is
// owned by the engine services and reached through getDictionary(); loading
// a language file adds to it, only clear() removes entries. Lookups are a map
// search, O(log n); main thread only.
class CDictionary : public CRefCounted {
public:
    // Markers #P that format() fills; later ones stay as written.
    static constexpr u32 MaxFormatArguments = 4;

    CDictionary() = default;
    ~CDictionary() override;

    // `text` with every %KEY% replaced by lookup(KEY) and every %% by one %.
    // Looked-up texts are inserted as they stand, not expanded again, so an
    // entry that refers to itself cannot loop. An opening % without a
    // closing one drops itself and the rest of the text.
    virtual core::stringw expand(const core::stringw& text);

    // The text of `key`, or "%key%" when absent so that an unknown reference
    // reads back as it was written.
    virtual core::stringw lookup(const core::stringc& key);

    // The text of `key` with its first four #P (or #p) markers replaced by
    // the arguments in order. Callers pass empty texts for unused arguments.
    // The result is not expanded.
    virtual core::stringw format(const core::stringc& key,
                                 const core::stringw& first,
                                 const core::stringw& second,
                                 const core::stringw& third,
                                 const core::stringw& fourth);

    // Adds the entry, or replaces the text of an existing key.
    virtual void set(const core::stringc& key, const core::stringw& text);

    // Reads every dictionary section from `reader` into the table; entries
    // read again replace earlier texts, others stay. False for a null reader.
    // The reader stays the caller's.
    virtual bool load(IXMLReader* reader);

    // Removes every entry.
    virtual void clear();

    // Entries held now.
    u32 size() const { return Texts.size(); }

private:
    void readKeyedSection(IXMLReader* reader);
    void readPhraseSection(IXMLReader* reader);

    core::map<core::stringc, core::stringw> Texts;
};

} // namespace qen
