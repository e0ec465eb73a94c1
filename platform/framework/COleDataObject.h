// The data a drop target or a paste looks at: the data source of the drag
// that is running, or the clipboard.
#pragma once

#include "platform/framework/Ole.h"
#include "platform/window/Clipboard.h"

class COleDataSource;

class COleDataObject {
public:
    COleDataObject() = default;
    ~COleDataObject() = default;
    COleDataObject(const COleDataObject&) = delete;
    COleDataObject& operator=(const COleDataObject&) = delete;

    // From now on the data is the clipboard's.
    BOOL AttachClipboard();
    void Release();

    BOOL IsDataAvailable(CLIPFORMAT cfFormat, void* lpFormatEtc = nullptr);
    // A new block with a copy of the data, which the caller frees
    // (GlobalFree); null when the format is not there. The block is outside
    // input: read it with vel::ReadGlobalBlock.
    HGLOBAL GetGlobalData(CLIPFORMAT cfFormat, void* lpFormatEtc = nullptr);

    // The layer's drag loop: the data of a running drag.
    void AttachSource(const COleDataSource* source);

private:
    const COleDataSource* m_source = nullptr;
    bool m_clipboard = false;
};
