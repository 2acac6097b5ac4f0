#pragma once

#include "core/io/CMemoryFile.h"
#include "core/io/CMemoryReadWriteFile.h"
#include "core/refptr.h"
#include "core/xml/CXMLReader.h"
#include "core/xml/CXMLWriter.h"

#include <string>
#include <vector>

namespace qen {
namespace proptest {

// A writer over a growing memory file, and what it wrote.
class XmlOutput {
public:
    XmlOutput() : File(new CMemoryReadWriteFile(L"out.xml", 0)), Writer(new CXMLWriter(File.get())) {}

    IXMLWriter* writer() const { return Writer.get(); }

    std::vector<u8> bytes() const {
        std::vector<u8> out(static_cast<size_t>(File->getSize()));
        const s64 position = File->getPos();
        File->seek(0);
        File->read(out.data(), static_cast<u32>(out.size()));
        File->seek(position);
        return out;
    }

    // The output as characters, four little-endian bytes each, without the
    // byte-order mark when there is one.
    std::wstring text() const {
        const std::vector<u8> b = bytes();
        std::wstring out;
        for (size_t i = 0; i + 3 < b.size(); i += 4)
            out += static_cast<wchar_t>(b[i] | b[i + 1] << 8 | b[i + 2] << 16 | u32(b[i + 3]) << 24);
        if (!out.empty() && out[0] == 0xFEFF)
            out.erase(0, 1);
        return out;
    }

private:
    core::refptr<CMemoryReadWriteFile> File;
    core::refptr<CXMLWriter> Writer;
};

// A reader over bytes it keeps alive; 8-bit text reads as one byte per
// character.
class XmlInput {
public:
    explicit XmlInput(std::vector<u8> bytes) : Bytes(std::move(bytes)) {
        core::refptr<CMemoryFile> file(new CMemoryFile(Bytes.data(), static_cast<s64>(Bytes.size()), L"in.xml", false));
        Reader = core::refptr<CXMLReader>(new CXMLReader(file.get()));
    }
    explicit XmlInput(const std::string& text) : XmlInput(std::vector<u8>(text.begin(), text.end())) {}

    IXMLReader* reader() const { return Reader.get(); }

    // Steps to the next element; false when there is none.
    bool toElement() const {
        while (Reader->read())
            if (Reader->getNodeType() == EXNT_ELEMENT)
                return true;
        return false;
    }

private:
    std::vector<u8> Bytes;
    core::refptr<CXMLReader> Reader;
};

} // namespace proptest
} // namespace qen
