/*
 * Sorts command-line arguments, one call at a time, into a shell command, a file name and printer
 * details. Flags set the command or a run mode, other arguments fill the first free name, and the
 * last call settles whether a file alone means opening it. Unknown flags and surplus names are
 * dropped without an error.
 */
#include "platform/framework/CCommandLineInfo.h"

#include <strings.h>

void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast)
{
    if (!pszParam)
        pszParam = "";
    if (bFlag)
        ParseParamFlag(pszParam);
    else
        ParseParamNotFlag(pszParam);
    // Comes after the argument is stored, so a file or flag given last still counts.
    ParseLast(bLast);
}

void CCommandLineInfo::ParseParamFlag(const char* pszParam)
{
    if (strcasecmp(pszParam, "pt") == 0) {
        m_nShellCommand = FilePrintTo;
    } else if (strcasecmp(pszParam, "p") == 0) {
        m_nShellCommand = FilePrint;
    } else if (strcasecmp(pszParam, "dde") == 0) {
        m_nShellCommand = FileDDE;
    } else if (strcasecmp(pszParam, "Register") == 0 || strcasecmp(pszParam, "Regserver") == 0) {
        m_nShellCommand = AppRegister;
    } else if (strcasecmp(pszParam, "Unregister") == 0 || strcasecmp(pszParam, "Unregserver") == 0) {
        m_nShellCommand = AppUnregister;
    } else if (strcasecmp(pszParam, "Embedding") == 0) {
        m_bRunEmbedded = TRUE;
        m_bShowSplash = FALSE;
    } else if (strcasecmp(pszParam, "Automation") == 0) {
        m_bRunAutomated = TRUE;
        m_bShowSplash = FALSE;
    }
}

void CCommandLineInfo::ParseParamNotFlag(const char* pszParam)
{
    // The printer slots open only once "pt" was seen: pt, a.txt, Laser gives file a.txt and
    // printer Laser, whereas a.txt, Laser, pt loses Laser.
    if (m_strFileName.IsEmpty())
        m_strFileName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty())
        m_strPrinterName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty())
        m_strDriverName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty())
        m_strPortName = pszParam;
}

void CCommandLineInfo::ParseLast(BOOL bLast)
{
    // A file without another command is opened.
    if (bLast && m_nShellCommand == FileNew && !m_strFileName.IsEmpty())
        m_nShellCommand = FileOpen;
}
