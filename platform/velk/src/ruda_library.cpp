#include "ruda_library.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstring>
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

// The kind of ELF file the running program is: its class and byte order
// (those of this build) and its machine, read from the loaded image of the
// library holding this code.
struct MachineKind {
    unsigned char elfClass;
    unsigned char data;
    ElfW(Half) machine;
};

MachineKind runningKind()
{
    MachineKind kind{sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32,
                     __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB, EM_NONE};
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&ruda_library_exports), &info) && info.dli_fbase) {
        const auto* header = static_cast<const ElfW(Ehdr)*>(info.dli_fbase);
        if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) == 0)
            kind.machine = header->e_machine;
    }
    return kind;
}

// 1: defined, 0: a library without it, -1: not a library this machine loads.
// Only libraries of the running program's own kind are read, with its own
// record layouts.
int definesSymbol(FileRanges& file, const char* symbol)
{
    static const MachineKind running = runningKind();
    ElfW(Ehdr) header;
    if (running.machine == EM_NONE || !file.read(0, &header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != running.elfClass ||
        header.e_ident[EI_DATA] != running.data || header.e_type != ET_DYN || header.e_machine != running.machine ||
        header.e_shentsize != sizeof(ElfW(Shdr)))
        return -1;
    size_t symbolLength = std::strlen(symbol);
    for (uint16_t i = 0; i < header.e_shnum; ++i) {
        ElfW(Shdr) table;
        if (!file.read(header.e_shoff + uint64_t{i} * sizeof(ElfW(Shdr)), &table))
            return -1;
        if (table.sh_type != SHT_DYNSYM || table.sh_entsize != sizeof(ElfW(Sym)))
            continue;
        ElfW(Shdr) stringTable;
        if (table.sh_link >= header.e_shnum ||
            !file.read(header.e_shoff + uint64_t{table.sh_link} * sizeof(ElfW(Shdr)), &stringTable) ||
            stringTable.sh_size > (64u << 20))
            return -1;
        std::vector<char> strings(stringTable.sh_size);
        if (!file.read(stringTable.sh_offset, strings.size(), strings.data()))
            return -1;
        uint64_t count = table.sh_size / sizeof(ElfW(Sym));
        for (uint64_t s = 0; s < count; ++s) {
            ElfW(Sym) entry;
            if (!file.read(table.sh_offset + s * sizeof(ElfW(Sym)), &entry))
                return -1;
            // The binding and type fields lie alike in both word sizes.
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
