#pragma once

#include "core/io/IWriteFile.h"
#include "core/xml/IXMLWriter.h"

namespace qen {

// The engine's XML writer over one output file, which it grabs at
// construction and releases when destroyed. Each character costs four bytes
// of output; text is handed to the file in runs between escapes. A short
// write is logged and ends the output (what follows would leave a hole), so
// a full disk shows in the log and in good() rather than passing silently.
class CXMLWriter : public IXMLWriter {
public:
    // A null file gives a writer that writes nothing.
    explicit CXMLWriter(IWriteFile* file);
    ~CXMLWriter() override;

    CXMLWriter(const CXMLWriter&) = delete;
    CXMLWriter& operator=(const CXMLWriter&) = delete;

    void writeXMLHeader() override;
    void writeElement(const wchar_t* name,
                      bool empty = false,
                      const wchar_t* attr1Name = nullptr,
                      const wchar_t* attr1Value = nullptr,
                      const wchar_t* attr2Name = nullptr,
                      const wchar_t* attr2Value = nullptr,
                      const wchar_t* attr3Name = nullptr,
                      const wchar_t* attr3Value = nullptr,
                      const wchar_t* attr4Name = nullptr,
                      const wchar_t* attr4Value = nullptr,
                      const wchar_t* attr5Name = nullptr,
                      const wchar_t* attr5Value = nullptr) override;
    void writeElement(const wchar_t* name,
                      bool empty,
                      const core::array<core::stringw>& names,
                      const core::array<core::stringw>& values) override;
    void writeComment(const wchar_t* comment) override;
    void writeClosingTag(const wchar_t* name) override;
    void writeText(const wchar_t* text) override;
    void writeLineBreak() override;

    // False once a write to the file came up short.
    bool good() const { return !WriteFailed; }

private:
    void openTag(const wchar_t* name);
    void closeOpenedTag(bool empty);
    void writeAttribute(const wchar_t* name, const wchar_t* value);
    void writeIndentation(s32 count);
    // Writes `count` characters as UTF-32 little-endian.
    void writeRaw(const wchar_t* text, size_t count);
    void writeRaw(const wchar_t* text);

    IWriteFile* File;
    s32 Level = 0;
    bool TextWritten = false;
    bool WriteFailed = false;
};

} // namespace qen
