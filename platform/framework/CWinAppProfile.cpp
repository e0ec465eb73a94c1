// The application profile of CWinApp over the profile store.
#include "platform/framework/CWinApp.h"

#include "platform/registry/Registry.h"

#include <string>

// The result is unsigned, so a negative setting such as -1 arrives as a very large number until
// the caller casts it back to int. A null key or profile name is passed on as an empty string.
UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault)
{
    return vel_profile::GetInt(m_pszRegistryKey ? m_pszRegistryKey : "", m_pszProfileName ? m_pszProfileName : "",
                               lpszSection, lpszEntry, nDefault);
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    std::string text;
    // A null default is replaced by an empty string before the store sees it.
    vel_profile::GetString(m_pszRegistryKey ? m_pszRegistryKey : "", m_pszProfileName ? m_pszProfileName : "",
                           lpszSection, lpszEntry, lpszDefault ? lpszDefault : "", text);
    // The length is passed along, so the copy does not depend on finding a terminator.
    return CString(text.c_str(), static_cast<int>(text.size()));
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue)
{
    return vel_profile::WriteInt(m_pszRegistryKey ? m_pszRegistryKey : "", m_pszProfileName ? m_pszProfileName : "",
                                 lpszSection, lpszEntry, nValue) ? TRUE : FALSE;
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue)
{
    // Unlike the default in GetProfileString, a null value is handed to the store unchanged.
    return vel_profile::WriteString(m_pszRegistryKey ? m_pszRegistryKey : "", m_pszProfileName ? m_pszProfileName : "",
                                    lpszSection, lpszEntry, lpszValue) ? TRUE : FALSE;
}
