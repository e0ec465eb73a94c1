// The window through which the saver shows its scene in every mode: full
// screen (through CFullScreenWnd), the preview of the settings dialog, the
// preview inside another program's window, and the child that renders frames
// for a host. Its construction prepares the data, its creation loads the
// scene and starts the frame timer, its destruction cleans up the run.
#pragma once

#include "platform/framework/CFrameWnd.h"

// 1 from a saver window's construction; 0 asks the saver to end at the next
// frame tick.
extern int g_bRunning;

// The timer that draws the frames.
constexpr UINT_PTR SAVER_FRAME_TIMER = 1;

// How the last creation of a saver window ended.
enum SaverCreateResult {
    SAVER_CREATED = 0,
    // The user cancelled the start-up, or the window was closed meanwhile:
    // a normal end.
    SAVER_CREATE_CANCELLED = 1,
    // The window, the display or the scene could not be made.
    SAVER_CREATE_FAILED = 2,
};

class CSaverWnd : public CFrameWnd {
public:
    // nMode: 0 full screen, 1 settings preview, 2 preview in another
    // program's window, 3 child of a host. The data of the running program
    // is prepared.
    explicit CSaverWnd(int nMode);
    // The same with the data of the given saver file.
    CSaverWnd(int nMode, LPCTSTR lpszProgram);
    ~CSaverWnd() override;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The owner deletes the object, not its window.
    void PostNcDestroy() override;

    // Creates the window, the frame surface and the scene; in mode 3 runs the
    // child's frame loop and returns FALSE when it ends. hParent may be a
    // window of another process.
    virtual BOOL Create(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, HWND hParent, UINT nID = 0,
                        void* pContext = nullptr);
    // Sets the frame timer to one frame time.
    void StartTimer();
    // A preview in another program's window: takes the size of the host's
    // client area when it has changed.
    void FollowParentSize();

    void OnTimer(UINT_PTR nIDEvent);
    void OnPaint();
    void OnSize(UINT nType, int cx, int cy);
    void OnClose();
    LRESULT OnPowerBroadcast(WPARAM wParam, LPARAM lParam);

    int m_nMode;
    SaverCreateResult m_nCreateResult = SAVER_CREATED;

protected:
    // The program file whose data is shown; its time stamps the cache.
    CString m_strProgram;

    DECLARE_MESSAGE_MAP()
};
