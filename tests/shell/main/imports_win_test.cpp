// The executable must start on a clean Windows 10 or 11 of any edition: every DLL it
// imports has to ship with all of them. Wine carries DLLs that Windows lacks (zlib1.dll
// among them), so a run under Wine cannot show a missing one; the import table can.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/process_win.h"

namespace {

// System DLLs present on every edition of Windows 10 and 11, N editions included.
// Media Foundation (mfplat, mfreadwrite, mf) is missing on N editions until the Media
// Feature Pack is installed; the recorder and trimming load it at run time, so it is
// not here.
const std::set<std::string> system_dlls = {
    "advapi32.dll", "avrt.dll",     "bcrypt.dll",   "combase.dll",   "comctl32.dll", "comdlg32.dll",
    "d3d11.dll",    "dwmapi.dll",   "dxgi.dll",     "gdi32.dll",     "kernel32.dll", "ksuser.dll",
    "mmdevapi.dll", "msimg32.dll",  "msvcrt.dll",   "ntdll.dll",     "ole32.dll",    "oleaut32.dll",
    "propsys.dll",  "shcore.dll",   "shell32.dll",  "shlwapi.dll",   "ucrtbase.dll", "user32.dll",
    "uxtheme.dll",  "version.dll",  "windowscodecs.dll", "winmm.dll",
};

std::string lower_ascii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

std::vector<std::uint8_t> read_whole(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The DLL names of a PE32+ image's import and delay-import tables; nullopt when the
// file is not such an image or a table points outside it.
class PeImage {
public:
    explicit PeImage(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {
        const auto* dos = at<IMAGE_DOS_HEADER>(0);
        if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE) return;
        const auto* nt = at<IMAGE_NT_HEADERS64>(std::size_t(dos->e_lfanew));
        if (nt && nt->Signature == IMAGE_NT_SIGNATURE && nt->OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC)
            nt_ = nt;
    }

    std::optional<std::vector<std::string>> imported_dlls() const {
        if (!nt_) return std::nullopt;
        std::vector<std::string> names;
        if (!collect<IMAGE_IMPORT_DESCRIPTOR>(IMAGE_DIRECTORY_ENTRY_IMPORT, names)) return std::nullopt;
        if (!collect<IMAGE_DELAYLOAD_DESCRIPTOR>(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT, names)) return std::nullopt;
        return names;
    }

private:
    template <class T>
    const T* at(std::size_t offset) const {
        if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T)) return nullptr;
        return reinterpret_cast<const T*>(bytes_.data() + offset);
    }

    std::optional<std::size_t> file_offset(DWORD rva) const {
        const auto* sections = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
            reinterpret_cast<const std::uint8_t*>(&nt_->OptionalHeader) + nt_->FileHeader.SizeOfOptionalHeader);
        for (WORD i = 0; i < nt_->FileHeader.NumberOfSections; ++i) {
            const auto* s = at<IMAGE_SECTION_HEADER>(std::size_t(reinterpret_cast<const std::uint8_t*>(sections + i) -
                                                                 bytes_.data()));
            if (!s) return std::nullopt;
            const DWORD size = std::max(s->Misc.VirtualSize, s->SizeOfRawData);
            if (rva >= s->VirtualAddress && rva - s->VirtualAddress < size)
                return std::size_t(s->PointerToRawData) + (rva - s->VirtualAddress);
        }
        return std::nullopt;
    }

    template <class Descriptor>
    bool collect(int directory, std::vector<std::string>& names) const {
        if (DWORD(directory) >= nt_->OptionalHeader.NumberOfRvaAndSizes) return true;
        const IMAGE_DATA_DIRECTORY entry = nt_->OptionalHeader.DataDirectory[directory];
        if (entry.VirtualAddress == 0) return true;
        auto offset = file_offset(entry.VirtualAddress);
        if (!offset) return false;
        for (;; *offset += sizeof(Descriptor)) {
            const Descriptor* d = at<Descriptor>(*offset);
            if (!d) return false;
            const DWORD name_rva = name_of(*d);
            if (name_rva == 0) return true;  // the all-zero entry ends the table
            auto name = file_offset(name_rva);
            if (!name || *name >= bytes_.size()) return false;
            const auto* text = reinterpret_cast<const char*>(bytes_.data() + *name);
            names.emplace_back(text, strnlen(text, bytes_.size() - *name));
        }
    }

    static DWORD name_of(const IMAGE_IMPORT_DESCRIPTOR& d) { return d.Name; }
    static DWORD name_of(const IMAGE_DELAYLOAD_DESCRIPTOR& d) { return d.DllNameRVA; }

    std::vector<std::uint8_t> bytes_;
    const IMAGE_NT_HEADERS64* nt_ = nullptr;  // null when the file is no PE32+ image
};

}  // namespace

TEST(Imports, TheExecutableImportsOnlyDllsEveryWindowsHas) {
    const PeImage exe(read_whole(zandroval_exe()));
    const auto dlls = exe.imported_dlls();
    ASSERT_TRUE(dlls) << "not a readable PE32+ image: " << ZANDROVAL_EXE_PATH;
    std::set<std::string> imported;
    for (const std::string& dll : *dlls) imported.insert(lower_ascii(dll));
    // Every program imports kernel32; without it the table was misread.
    EXPECT_TRUE(imported.contains("kernel32.dll"));
    for (const std::string& dll : imported)
        EXPECT_TRUE(system_dlls.contains(dll)) << dll << " is not a DLL that every Windows has";
}
