/*
 * Turns an error code or a caller's own text into a message in a caller's buffer or in a newly
 * allocated block. FormatMessageA first settles the text, from the string given or from the fixed
 * table through FindMessage, and then delivers it in one of the two ways. An allocated block comes
 * from malloc and is given back through LocalFree.
 */
#include "platform/kernel/Kernel.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct SystemMessage {
    DWORD id;
    const char* text;
};

// The texts carry no line end, as FormatMessageA adds it. The search is linear and takes the first
// match, so the order matters only if an id stands here twice.
const SystemMessage kMessages[] = {
    {ERROR_SUCCESS, "この操作を正しく終了しました。"},
    {ERROR_INVALID_FUNCTION, "ファンクションが間違っています。"},
    {ERROR_FILE_NOT_FOUND, "指定されたファイルが見つかりません。"},
    {ERROR_PATH_NOT_FOUND, "指定されたパスが見つかりません。"},
    {ERROR_TOO_MANY_OPEN_FILES, "開いているファイルが多すぎるため、ファイルを開けません。"},
    {ERROR_ACCESS_DENIED, "アクセスが拒否されました。"},
    {ERROR_INVALID_HANDLE, "ハンドルが無効です。"},
    {ERROR_NOT_ENOUGH_MEMORY, "このコマンドを実行するための記憶域が足りません。"},
    {ERROR_OUTOFMEMORY, "この操作を完了するための記憶域が足りません。"},
    {ERROR_CURRENT_DIRECTORY, "現在のディレクトリは削除できません。"},
    {ERROR_NOT_SAME_DEVICE, "別のディスク ドライブへはファイルを移動できません。"},
    {ERROR_NO_MORE_FILES, "これ以上ファイルはありません。"},
    {ERROR_WRITE_PROTECT, "メディアは書き込み禁止です。"},
    {ERROR_SHARING_VIOLATION, "別のプロセスが使用中のため、このファイルにアクセスできません。"},
    {ERROR_LOCK_VIOLATION, "別のプロセスがファイルの一部をロックしているため、アクセスできません。"},
    {ERROR_HANDLE_EOF, "ファイルの終わりに達しました。"},
    {ERROR_HANDLE_DISK_FULL, "ディスクがいっぱいです。"},
    {ERROR_NOT_SUPPORTED, "この要求はサポートされていません。"},
    {ERROR_FILE_EXISTS, "ファイルは既に存在します。"},
    {ERROR_INVALID_PARAMETER, "パラメータが間違っています。"},
    {ERROR_BROKEN_PIPE, "パイプは終了しました。"},
    {ERROR_BUFFER_OVERFLOW, "ファイル名が長すぎます。"},
    {ERROR_DISK_FULL, "ディスクの空き領域が足りません。"},
    {ERROR_CALL_NOT_IMPLEMENTED, "この関数はこのシステムではサポートされていません。"},
    {ERROR_INSUFFICIENT_BUFFER, "渡されたデータ領域が小さすぎます。"},
    {ERROR_INVALID_NAME, "ファイル名、ディレクトリ名、またはボリューム ラベルの構文が間違っています。"},
    {ERROR_NEGATIVE_SEEK, "ファイルの先頭より前へファイル ポインタを移動しようとしました。"},
    {ERROR_DIR_NOT_EMPTY, "ディレクトリは空ではありません。"},
    {ERROR_BAD_PATHNAME, "指定されたパスは無効です。"},
    {ERROR_ALREADY_EXISTS, "既に存在するファイルは作成できません。"},
    {ERROR_FILENAME_EXCED_RANGE, "ファイル名または拡張子が長すぎます。"},
    {ERROR_NO_MORE_ITEMS, "データはこれ以上ありません。"},
    {ERROR_DIRECTORY, "ディレクトリ名が無効です。"},
    {ERROR_NO_UNICODE_TRANSLATION, "この名前の文字には、このコード ページでの表現がありません。"},
};

const char* FindMessage(DWORD id)
{
    for (const SystemMessage& m : kMessages)
        if (m.id == id)
            return m.text;
    return nullptr;
}

} // namespace

DWORD FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD, LPSTR lpBuffer, DWORD nSize, void*)
{
    std::string text;
    // The caller's string wins when both source flags are set, and it is copied without an added
    // line end.
    if (dwFlags & FORMAT_MESSAGE_FROM_STRING) {
        if (lpSource == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        text = static_cast<const char*>(lpSource);
    } else if (dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) {
        const char* found = FindMessage(dwMessageId);
        if (found == nullptr) {
            SetLastError(ERROR_MR_MID_NOT_FOUND);
            return 0;
        }
        text = std::string(found) + "\r\n";
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (lpBuffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        // Here nSize is a minimum for the block: "abc" with nSize 100 gives 100 bytes, with nSize
        // 0 it gives 4. lpBuffer is then really the address of a pointer, which receives the
        // block.
        size_t size = std::max<size_t>(text.size() + 1, nSize);
        char* block = static_cast<char*>(std::malloc(size));
        if (block == nullptr) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        std::memcpy(block, text.c_str(), text.size() + 1);
        *reinterpret_cast<LPSTR*>(lpBuffer) = block;
    } else {
        // The terminator needs room too: "abc" fits nSize 4 but not 3. Nothing is written when the
        // text does not fit.
        if (text.size() + 1 > nSize) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        std::memcpy(lpBuffer, text.c_str(), text.size() + 1);
    }
    // An empty source string also returns 0, so the cleared error is what tells that success from
    // a failure.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(text.size());
}

HLOCAL LocalFree(HLOCAL hMem)
{
    // Must stay the counterpart of the malloc in FormatMessageA; a null pointer is accepted by
    // free.
    std::free(hMem);
    return nullptr;
}
