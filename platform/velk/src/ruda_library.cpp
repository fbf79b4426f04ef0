#include "ruda_library.h"

#include <cstring>
#include <elf.h>
#include <fstream>
#include <vector>

namespace {

// Reads ranges of a file, refusing any that would run past its end; only the
// parts of a library that name its symbols are read.
class FileRanges {
public:
    explicit FileRanges(const char* path) : m_file(path, std::ios::binary | std::ios::ate)
    {
        if (m_file)
            m_size = static_cast<uint64_t>(m_file.tellg());
    }

    bool read(uint64_t offset, uint64_t length, void* out)
    {
        if (!m_file || offset > m_size || m_size - offset < length)
            return false;
        m_file.seekg(static_cast<std::streamoff>(offset));
        return static_cast<bool>(m_file.read(static_cast<char*>(out), static_cast<std::streamsize>(length)));
    }

    template <typename Record>
    bool read(uint64_t offset, Record* record)
    {
        return read(offset, sizeof(Record), record);
    }

private:
    std::ifstream m_file;
    uint64_t m_size = 0;
};

// 1: defined, 0: a library without it, -1: not a library this machine loads.
int definesSymbol(FileRanges& file, const char* symbol)
{
    Elf64_Ehdr header;
    if (!file.read(0, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_type != ET_DYN || header.e_machine != EM_X86_64 || header.e_shentsize != sizeof(Elf64_Shdr))
        return -1;
    size_t symbolLength = std::strlen(symbol);
    for (uint16_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr table;
        if (!file.read(header.e_shoff + uint64_t{i} * sizeof(Elf64_Shdr), &table))
            return -1;
        if (table.sh_type != SHT_DYNSYM || table.sh_entsize != sizeof(Elf64_Sym))
            continue;
        Elf64_Shdr stringTable;
        if (table.sh_link >= header.e_shnum ||
            !file.read(header.e_shoff + uint64_t{table.sh_link} * sizeof(Elf64_Shdr), &stringTable) ||
            stringTable.sh_size > (64u << 20))
            return -1;
        std::vector<char> strings(stringTable.sh_size);
        if (!file.read(stringTable.sh_offset, strings.size(), strings.data()))
            return -1;
        uint64_t count = table.sh_size / sizeof(Elf64_Sym);
        for (uint64_t s = 0; s < count; ++s) {
            Elf64_Sym entry;
            if (!file.read(table.sh_offset + s * sizeof(Elf64_Sym), &entry))
                return -1;
            int binding = ELF64_ST_BIND(entry.st_info);
            if (entry.st_shndx == SHN_UNDEF || ELF64_ST_TYPE(entry.st_info) != STT_FUNC ||
                (binding != STB_GLOBAL && binding != STB_WEAK) || entry.st_name >= strings.size() ||
                strings.size() - entry.st_name < symbolLength + 1)
                continue;
            if (std::memcmp(strings.data() + entry.st_name, symbol, symbolLength + 1) == 0)
                return 1;
        }
    }
    return 0;
}

}

extern "C" int ruda_library_exports(const char* path, const char* symbol)
{
    if (!path || !symbol || !*symbol)
        return -1;
    FileRanges file(path);
    return definesSymbol(file, symbol);
}
