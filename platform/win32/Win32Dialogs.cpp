#include "platform/win32/Win32Dialogs.h"

#include "platform/UserFolders.h"
#include "platform/win32/WideText.h"

#include <commdlg.h>
#include <wininet.h>

namespace tarvo {

namespace {
// The file name buffer of the open and save dialogs, in characters (the null not counted).
constexpr size_t kFileNameChars = 255;
// Longer default extensions are not handed to the dialog.
constexpr size_t kMaxDefaultExtensionChars = 15;
// Description and pattern share this many characters of the filter text.
constexpr size_t kMaxFilterChars = 255;

std::wstring DefaultExtension(const std::string& extensions) {
    const size_t start = extensions.find_first_not_of(' ');
    if (start == std::string::npos)
        return {};
    const size_t end = extensions.find(' ', start);
    const std::string first =
        extensions.substr(start, end == std::string::npos ? end : end - start);
    if (first.size() > kMaxDefaultExtensionChars)
        return {};
    return platform::WidenUtf8(first);
}

// The filter for space-separated extensions ("fxp fxb"): the pattern list "*.fxp;*.fxb" as both
// description and pattern, each ended by a null, the whole ended by a second one. No extension
// (a blank) lists every file.
std::wstring FileDialogFilter(const std::string& extensions) {
    std::wstring patterns;
    size_t pos = 0;
    while (pos < extensions.size()) {
        const size_t start = extensions.find_first_not_of(' ', pos);
        if (start == std::string::npos)
            break;
        size_t end = extensions.find(' ', start);
        if (end == std::string::npos)
            end = extensions.size();
        const std::wstring pattern =
            L"*." + platform::WidenUtf8(extensions.substr(start, end - start));
        const size_t grown = patterns.size() + (patterns.empty() ? 0 : 1) + pattern.size();
        // Both copies must fit the filter text: further extensions are dropped, not cut.
        if (2 * grown + 2 > kMaxFilterChars)
            break;
        if (!patterns.empty())
            patterns += L';';
        patterns += pattern;
        pos = end;
    }
    if (patterns.empty())
        patterns = L"*.*";
    std::wstring filter = patterns;
    filter.push_back(L'\0');
    filter += patterns;
    filter.push_back(L'\0');
    filter.push_back(L'\0');
    return filter;
}

} // namespace

int ShowWin32MessageBox(HWND owner, const std::string& text, const std::string& caption,
                        int style) {
    const std::wstring wideText = platform::WidenUtf8(text);
    const std::wstring wideCaption = platform::WidenUtf8(caption);
    return MessageBoxW(owner, wideText.c_str(), wideCaption.c_str(), static_cast<UINT>(style));
}

std::optional<std::string> ShowWin32FileDialog(HWND owner, const FileDialogRequest& request) {
    wchar_t file[kFileNameChars + 1] = {};
    const std::wstring proposed = platform::WidenUtf8(request.fileName);
    lstrcpynW(file, proposed.c_str(), static_cast<int>(kFileNameChars + 1));
    const std::wstring folder =
        platform::WidenUtf8(request.folder.empty() ? platform::DesktopFolder() : request.folder);
    const std::wstring filter = FileDialogFilter(request.extensions);
    const std::wstring defaultExtension = DefaultExtension(request.extensions);

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file;
    dialog.nMaxFile = static_cast<DWORD>(kFileNameChars + 1);
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrDefExt = defaultExtension.empty() ? nullptr : defaultExtension.c_str();
    // A plug-in has no business moving the host's current folder.
    dialog.Flags = OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    BOOL chosen;
    if (request.action == FileDialogAction::kSave) {
        dialog.Flags |= OFN_OVERWRITEPROMPT;
        chosen = GetSaveFileNameW(&dialog);
    } else {
        dialog.Flags |= OFN_FILEMUSTEXIST;
        chosen = GetOpenFileNameW(&dialog);
    }
    if (!chosen || file[0] == L'\0')
        return std::nullopt;
    file[kFileNameChars] = L'\0';
    return platform::NarrowToUtf8(file);
}

bool ReadWin32ClipboardText(HWND owner, std::string& text) {
    text.clear();
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(owner))
        return false;
    bool found = false;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* characters = static_cast<const wchar_t*>(GlobalLock(data))) {
            // Another program filled the block: its size bounds the text, not a terminator
            // that may be missing.
            const size_t capacity = GlobalSize(data) / sizeof(wchar_t);
            size_t length = 0;
            while (length < capacity && characters[length] != L'\0')
                ++length;
            text = platform::NarrowToUtf8(std::wstring_view(characters, length));
            found = true;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return found;
}

bool SystemReportsInternetConnection() {
    DWORD flags = 0;
    return InternetGetConnectedState(&flags, 0) != FALSE;
}

} // namespace tarvo
