// The executable must start on a clean Windows 10 or 11 of any edition: every DLL it
// imports has to ship with all of them. Wine carries DLLs that Windows lacks (zlib1.dll
// among them), so a run under Wine cannot show a missing one; the import table can.
// The same holds for functions: Wine exports the newest ones, while Windows refuses to
// start a program that imports a function it lacks.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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
    "advapi32.dll", "avrt.dll",     "bcrypt.dll", "combase.dll",  "comctl32.dll", "comdlg32.dll",      "d3d11.dll",
    "dwmapi.dll",   "dxgi.dll",     "gdi32.dll",  "kernel32.dll", "ksuser.dll",   "mmdevapi.dll",      "msimg32.dll",
    "msvcrt.dll",   "ntdll.dll",    "ole32.dll",  "oleaut32.dll", "propsys.dll",  "shcore.dll",        "shell32.dll",
    "shlwapi.dll",  "ucrtbase.dll", "user32.dll", "uxtheme.dll",  "version.dll",  "windowscodecs.dll", "winmm.dll",
};

// The DLLs of every Windows 10 and 11 that the loader takes only from the system
// folder: each is a value of the KnownDLLs key (HKLM, SYSTEM\CurrentControlSet\Control,
// "Session Manager\KnownDLLs"), and the API sets (api-ms-win-*) are resolved by the
// loader's schema without any search. Any other DLL that the import table names is
// looked for beside the program first: a dwmapi.dll planted next to a downloaded exe
// would run as the program. Such DLLs are loaded from the system folder at run time.
const std::set<std::string> known_dlls = {
    "advapi32.dll", "combase.dll",  "comdlg32.dll", "gdi32.dll",   "kernel32.dll", "msvcrt.dll",
    "ole32.dll",    "oleaut32.dll", "shcore.dll",   "shell32.dll", "shlwapi.dll",  "user32.dll",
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

// One DLL of an import or delay-import table, with the functions imported from it by
// name; imports by ordinal carry no name and are left out.
struct ImportedDll {
    std::string name;
    std::vector<std::string> functions;
};

// The import and delay-import tables of a PE32+ image; nullopt when the file is not
// such an image or a table points outside it.
class PeImage {
public:
    explicit PeImage(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {
        const auto* dos = at<IMAGE_DOS_HEADER>(0);
        if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE) return;
        const auto* nt = at<IMAGE_NT_HEADERS64>(std::size_t(dos->e_lfanew));
        if (nt && nt->Signature == IMAGE_NT_SIGNATURE && nt->OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC)
            nt_ = nt;
    }

    std::optional<std::vector<ImportedDll>> imports() const {
        if (!nt_) return std::nullopt;
        std::vector<ImportedDll> dlls;
        if (!collect<IMAGE_IMPORT_DESCRIPTOR>(IMAGE_DIRECTORY_ENTRY_IMPORT, dlls)) return std::nullopt;
        if (!collect<IMAGE_DELAYLOAD_DESCRIPTOR>(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT, dlls)) return std::nullopt;
        return dlls;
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
            const auto* s = at<IMAGE_SECTION_HEADER>(
                std::size_t(reinterpret_cast<const std::uint8_t*>(sections + i) - bytes_.data()));
            if (!s) return std::nullopt;
            const DWORD size = std::max(s->Misc.VirtualSize, s->SizeOfRawData);
            if (rva >= s->VirtualAddress && rva - s->VirtualAddress < size)
                return std::size_t(s->PointerToRawData) + (rva - s->VirtualAddress);
        }
        return std::nullopt;
    }

    std::optional<std::string> text_at(DWORD rva) const {
        auto offset = file_offset(rva);
        if (!offset || *offset >= bytes_.size()) return std::nullopt;
        const auto* text = reinterpret_cast<const char*>(bytes_.data() + *offset);
        return std::string(text, strnlen(text, bytes_.size() - *offset));
    }

    // The names of a lookup table of 64-bit thunks ending in a zero thunk.
    bool collect_names(DWORD table_rva, std::vector<std::string>& functions) const {
        if (table_rva == 0) return true;
        auto offset = file_offset(table_rva);
        if (!offset) return false;
        for (;; *offset += sizeof(ULONGLONG)) {
            const ULONGLONG* thunk = at<ULONGLONG>(*offset);
            if (!thunk) return false;
            if (*thunk == 0) return true;
            if (IMAGE_SNAP_BY_ORDINAL64(*thunk)) continue;
            // IMAGE_IMPORT_BY_NAME: a two-byte hint, then the name.
            auto name = text_at(DWORD(*thunk & 0x7FFFFFFF) + sizeof(WORD));
            if (!name) return false;
            functions.push_back(std::move(*name));
        }
    }

    template <class Descriptor>
    bool collect(int directory, std::vector<ImportedDll>& dlls) const {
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
            auto name = text_at(name_rva);
            if (!name) return false;
            ImportedDll dll{.name = std::move(*name), .functions = {}};
            auto table = lookup_table_of(*d);
            if (!table || !collect_names(*table, dll.functions)) return false;
            dlls.push_back(std::move(dll));
        }
    }

    static DWORD name_of(const IMAGE_IMPORT_DESCRIPTOR& d) { return d.Name; }
    static DWORD name_of(const IMAGE_DELAYLOAD_DESCRIPTOR& d) { return d.DllNameRVA; }

    // The table of names; a table without one (a bound import) has only the thunks
    // the loader fills in, which hold the same entries before binding.
    std::optional<DWORD> lookup_table_of(const IMAGE_IMPORT_DESCRIPTOR& d) const {
        return d.OriginalFirstThunk != 0 ? d.OriginalFirstThunk : d.FirstThunk;
    }
    // Only 32-bit images of old linkers hold addresses here; a PE32+ image's 32-bit
    // fields cannot, so such a descriptor is a misread.
    std::optional<DWORD> lookup_table_of(const IMAGE_DELAYLOAD_DESCRIPTOR& d) const {
        if (!d.Attributes.RvaBased) return std::nullopt;
        return d.ImportNameTableRVA;
    }

    std::vector<std::uint8_t> bytes_;
    const IMAGE_NT_HEADERS64* nt_ = nullptr;  // null when the file is no PE32+ image
};

// Functions that the first release of Windows 10 (1507) lacks, with the release that
// brought each. Naming one in an import table stops the program before any of its code
// runs ("entry point not found"): these are looked up at run time instead.
const std::map<std::string, std::string> newer_than_1507 = {
    // user32: DPI awareness contexts and DPI-aware metrics
    {"SetProcessDpiAwarenessContext", "1703"},
    {"SetThreadDpiAwarenessContext", "1607"},
    {"GetThreadDpiAwarenessContext", "1607"},
    {"GetWindowDpiAwarenessContext", "1607"},
    {"GetAwarenessFromDpiAwarenessContext", "1607"},
    {"AreDpiAwarenessContextsEqual", "1607"},
    {"IsValidDpiAwarenessContext", "1607"},
    {"GetDpiForWindow", "1607"},
    {"GetDpiForSystem", "1607"},
    {"GetSystemMetricsForDpi", "1607"},
    {"AdjustWindowRectExForDpi", "1607"},
    {"SystemParametersInfoForDpi", "1607"},
    {"EnableNonClientDpiScaling", "1607"},
    {"GetDpiFromDpiAwarenessContext", "1803"},
    {"GetSystemDpiForProcess", "1803"},
    {"SetThreadDpiHostingBehavior", "1803"},
    {"GetThreadDpiHostingBehavior", "1803"},
    {"GetWindowDpiHostingBehavior", "1803"},
    {"GetDpiAwarenessContextForProcess", "1803"},
    {"SetDialogDpiChangeBehavior", "1703"},
    {"GetDialogDpiChangeBehavior", "1703"},
    {"SetDialogControlDpiChangeBehavior", "1703"},
    {"GetDialogControlDpiChangeBehavior", "1703"},
    // kernel32
    {"SetThreadDescription", "1607"},
    {"GetThreadDescription", "1607"},
    {"VirtualAlloc2", "1803"},
    {"MapViewOfFile3", "1803"},
    {"CreatePseudoConsole", "1809"},
};

// A small PE32+ image with one section: user32 in the import table (one function by
// name, one by ordinal) and shcore in the delay-import table. The shift moves the
// delay table's name table elsewhere.
std::vector<std::uint8_t> small_image(DWORD delay_names_rva_shift = 0) {
    constexpr DWORD section_rva = 0x1000, section_file = 0x400, section_size = 0x400;
    constexpr ULONGLONG image_base = 0x140000000;
    std::vector<std::uint8_t> bytes(section_file + section_size);
    auto put = [&bytes]<class T>(std::size_t offset, const T& value) {
        std::memcpy(&bytes[offset], &value, sizeof(T));
    };
    auto put_text = [&bytes](std::size_t offset, const char* text) { std::memcpy(&bytes[offset], text, strlen(text)); };
    auto rva = [](DWORD offset_in_section) { return section_rva + offset_in_section; };

    IMAGE_DOS_HEADER dos{};
    dos.e_magic = IMAGE_DOS_SIGNATURE;
    dos.e_lfanew = 0x40;
    put(0, dos);
    IMAGE_NT_HEADERS64 nt{};
    nt.Signature = IMAGE_NT_SIGNATURE;
    nt.FileHeader.Machine = IMAGE_FILE_MACHINE_AMD64;
    nt.FileHeader.NumberOfSections = 1;
    nt.FileHeader.SizeOfOptionalHeader = sizeof(IMAGE_OPTIONAL_HEADER64);
    nt.OptionalHeader.Magic = IMAGE_NT_OPTIONAL_HDR64_MAGIC;
    nt.OptionalHeader.ImageBase = image_base;
    nt.OptionalHeader.NumberOfRvaAndSizes = IMAGE_NUMBEROF_DIRECTORY_ENTRIES;
    nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT] = {rva(0x000), 2 * sizeof(IMAGE_IMPORT_DESCRIPTOR)};
    nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT] = {rva(0x040),
                                                                           2 * sizeof(IMAGE_DELAYLOAD_DESCRIPTOR)};
    put(0x40, nt);
    IMAGE_SECTION_HEADER section{};
    std::memcpy(section.Name, ".rdata", 6);
    section.Misc.VirtualSize = section_size;
    section.VirtualAddress = section_rva;
    section.SizeOfRawData = section_size;
    section.PointerToRawData = section_file;
    put(0x40 + sizeof(IMAGE_NT_HEADERS64), section);

    auto at = [](DWORD offset_in_section) { return section_file + offset_in_section; };
    IMAGE_IMPORT_DESCRIPTOR imported{};
    imported.OriginalFirstThunk = rva(0x100);
    imported.Name = rva(0x200);
    imported.FirstThunk = rva(0x180);
    put(at(0x000), imported);
    IMAGE_DELAYLOAD_DESCRIPTOR delayed{};
    delayed.Attributes.RvaBased = 1;
    delayed.DllNameRVA = rva(0x210);
    delayed.ImportNameTableRVA = rva(0x140) + delay_names_rva_shift;
    put(at(0x040), delayed);

    put(at(0x100), ULONGLONG(rva(0x220)));                  // by name
    put(at(0x108), ULONGLONG(IMAGE_ORDINAL_FLAG64 | 135));  // by ordinal
    put(at(0x140), ULONGLONG(rva(0x240)));
    put_text(at(0x200), "user32.dll");
    put_text(at(0x210), "shcore.dll");
    put_text(at(0x222), "GetDpiForWindow");  // after the two-byte hint
    put_text(at(0x242), "GetDpiForMonitor");
    return bytes;
}

}  // namespace

TEST(Imports, TheExecutableImportsOnlyDllsEveryWindowsHas) {
    const PeImage exe(read_whole(zandroval_exe()));
    const auto dlls = exe.imports();
    ASSERT_TRUE(dlls) << "not a readable PE32+ image: " << ZANDROVAL_EXE_PATH;
    std::set<std::string> imported;
    for (const ImportedDll& dll : *dlls) imported.insert(lower_ascii(dll.name));
    // Every program imports kernel32; without it the table was misread.
    EXPECT_TRUE(imported.contains("kernel32.dll"));
    for (const std::string& dll : imported)
        EXPECT_TRUE(system_dlls.contains(dll)) << dll << " is not a DLL that every Windows has";
}

TEST(Imports, TheExecutableImportsOnlyKnownDlls) {
    const PeImage exe(read_whole(zandroval_exe()));
    const auto dlls = exe.imports();
    ASSERT_TRUE(dlls) << "not a readable PE32+ image: " << ZANDROVAL_EXE_PATH;
    ASSERT_FALSE(dlls->empty());
    for (const ImportedDll& dll : *dlls) {
        const std::string name = lower_ascii(dll.name);
        EXPECT_TRUE(known_dlls.contains(name) || name.starts_with("api-ms-win-"))
            << dll.name << " is not a KnownDLL: the loader looks for it beside the program first";
    }
}

TEST(Imports, TheExecutableImportsNoFunctionNewerThanTheFirstWindows10) {
    const PeImage exe(read_whole(zandroval_exe()));
    const auto dlls = exe.imports();
    ASSERT_TRUE(dlls) << "not a readable PE32+ image: " << ZANDROVAL_EXE_PATH;
    std::set<std::string> functions;
    for (const ImportedDll& dll : *dlls) functions.insert(dll.functions.begin(), dll.functions.end());
    // Without these the names were misread: every program of ours calls them.
    EXPECT_TRUE(functions.contains("GetProcAddress"));
    EXPECT_TRUE(functions.contains("CreateWindowExW"));
    for (const ImportedDll& dll : *dlls)
        for (const std::string& function : dll.functions)
            if (auto newer = newer_than_1507.find(function); newer != newer_than_1507.end())
                ADD_FAILURE() << dll.name << "!" << function << " first came with Windows 10 " << newer->second
                              << ": look it up at run time";
}

// The reader itself, on an image whose tables hold every kind of entry: without this a
// misread table (or a skipped delay-import table) would pass the tests above.
TEST(Imports, ReaderTakesNamesFromBothTablesAndSkipsOrdinals) {
    const auto dlls = PeImage(small_image()).imports();
    ASSERT_TRUE(dlls);
    ASSERT_EQ(dlls->size(), 2u);
    EXPECT_EQ((*dlls)[0].name, "user32.dll");
    EXPECT_EQ((*dlls)[0].functions, std::vector<std::string>{"GetDpiForWindow"});
    EXPECT_EQ((*dlls)[1].name, "shcore.dll");
    EXPECT_EQ((*dlls)[1].functions, std::vector<std::string>{"GetDpiForMonitor"});
    // A name table outside the image is a misread file, not an empty table.
    EXPECT_FALSE(PeImage(small_image(0x10000)).imports());
    EXPECT_FALSE(PeImage({}).imports());
}
