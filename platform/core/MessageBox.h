// Message boxes. Every box goes through one settable sink: the window layer
// installs one that shows a real box to the user, and a test installs one
// that records what was shown and gives scripted answers. Without a sink the
// text is written to standard error and the default button is the answer.
#pragma once

#include "platform/core/CString.h"
#include "platform/core/DialogCommandIds.h"
#include "platform/core/Types.h"

#include <functional>

// Buttons.
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
// Icons.
#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONINFORMATION MB_ICONASTERISK
// Default button, modality and other options.
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_TOPMOST 0x00040000u
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONMASK 0x000000F0u
#define MB_DEFMASK 0x00000F00u

// The answers are the dialog command ids (IDOK, IDCANCEL, ... IDNO).

int MessageBoxA(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType);
inline int MessageBox(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType)
{
    return MessageBoxA(hWnd, lpText, lpCaption, uType);
}

// The framework's box: the caption is the program's title
// (vel::SetMessageBoxCaption). The string-id form loads the text through
// CString::LoadString.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));

namespace vel {

struct MessageBoxCall {
    HWND hWnd;        // owner, null for the framework's box
    CString text;     // code-page-932 bytes
    CString caption;
    UINT type;        // MB_* flags as given
};

// Returns the answer (IDOK, IDYES, ...).
typedef std::function<int(const MessageBoxCall&)> MessageBoxSink;

// Installs a sink (an empty one restores the default) and returns the one
// that was installed before.
MessageBoxSink SetMessageBoxSink(MessageBoxSink sink);

// Caption of AfxMessageBox; the application object sets its title here.
void SetMessageBoxCaption(LPCTSTR lpszCaption);
CString GetMessageBoxCaption();

// The answer of the default button of a box of this type.
int DefaultMessageBoxAnswer(UINT uType);

} // namespace vel
