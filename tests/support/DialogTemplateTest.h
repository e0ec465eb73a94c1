// Dialogs from templates built in code: the builder of a template's controls,
// and the base of tests whose template (with its initialisation data, if
// any) stands in for the program's resources under its id while a test runs.
#pragma once

#include "platform/framework/CDialog.h"
#include "platform/resources/DialogTemplate.h"
#include "support/WindowTest.h"

#include <vector>

// A visible child control of a class given by name (registered classes such
// as TRACKBAR_CLASS) or by its predefined atom (DLGCLASS_*).
inline DialogControlTemplate Control(const DialogNameOrId& cls, const char* text, DWORD id, DWORD style, SHORT x,
                                     SHORT y, SHORT cx, SHORT cy)
{
    DialogControlTemplate c;
    c.windowClass = cls;
    c.text.name = text;
    c.id = id;
    c.style = style | WS_CHILD | WS_VISIBLE;
    c.x = x, c.y = y, c.cx = cx, c.cy = cy;
    return c;
}

inline DialogControlTemplate Control(const char* cls, const char* text, DWORD id, DWORD style, SHORT x, SHORT y,
                                     SHORT cx, SHORT cy)
{
    DialogNameOrId name;
    name.name = cls;
    return Control(name, text, id, style, x, y, cx, cy);
}

inline DialogControlTemplate Control(WORD cls, const char* text, DWORD id, DWORD style, SHORT x, SHORT y, SHORT cx,
                                     SHORT cy)
{
    DialogNameOrId atom;
    atom.isId = true;
    atom.id = cls;
    return Control(atom, text, id, style, x, y, cx, cy);
}

class DialogTemplateTest : public WindowTest {
protected:
    typedef DialogTemplate (*MakeTemplate)();
    typedef std::vector<DialogInitEntry> (*MakeInit)();

    DialogTemplateTest(UINT nID, MakeTemplate makeTemplate, MakeInit makeInit = nullptr)
        : m_nID(nID), m_makeTemplate(makeTemplate), m_makeInit(makeInit)
    {
    }
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped())
            return;
        m_template = m_makeTemplate();
        if (m_makeInit) {
            m_init = m_makeInit();
            CDialog::SetTemplateForTest(m_nID, &m_template, &m_init);
        } else {
            CDialog::SetTemplateForTest(m_nID, &m_template);
        }
    }
    void TearDown() override
    {
        CDialog::SetTemplateForTest(m_nID, nullptr);
        WindowTest::TearDown();
    }

    DialogTemplate m_template;
    std::vector<DialogInitEntry> m_init;

private:
    UINT m_nID;
    MakeTemplate m_makeTemplate;
    MakeInit m_makeInit;
};
