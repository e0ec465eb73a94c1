/*
 * Creates a material of a chosen kind, or edits the material behind a placement, through the modal
 * editor of that kind. CMaterialEditorRun holds the one editor and gives its results in a form
 * common to the kinds; ApplyEditorValues moves them into the CObjectData. After OK, both commands
 * mark the project modified and save an undo snapshot before they touch tables or lists, and the
 * edit command first checks that something changed. Names are made unique before they are stored.
 * The timeline and the workspace are refreshed last.
 */
#include "editor/editors/MaterialEditCommands.h"

#include "editor/editors/CFrameEditerDialog.h"
#include "editor/editors/CFrameView.h"
#include "editor/editors/CMaintainObjectsDialog.h"
#include "editor/editors/CObjectBmpEditDialog.h"
#include "editor/editors/CObjectClockEditDialog.h"
#include "editor/editors/CObjectGraphicsEditDialog.h"
#include "editor/editors/CObjectMovieEditDialog.h"
#include "editor/editors/CObjectTextEditDialog.h"
#include "editor/editors/CObjectWaveEditDialog.h"
#include "editor/editors/FrameViewGlobals.h"
#include "editor/editors/FrameViewHooks.h"
#include "editor/editors/MaterialPreview.h"
#include "editor/shell/ProjectFiles.h"
#include "editor/shell/ToolWindows.h"
#include "editor/shell/UndoStore.h"
#include "engine/database/CGraphicMove.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CProgramData.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "engine/database/ProgramList.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/SceneLists.h"
#include "engine/media/CClockSurface.h"
#include "engine/media/CContinuousPicture.h"
#include "engine/media/CDIBitmap.h"
#include "engine/media/CDrawSurface.h"
#include "engine/media/CTextSurface.h"
#include "platform/core/Exceptions.h"
#include "platform/core/MessageBox.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

const char kDefaultText[] = "ここに、テキストを入力して下さい。";

enum Script { scriptShow, scriptPlay, scriptSound };

// One kind that can be created: the kind string the command receives and the table stores, the
// base of the default name, the material's code, and the script its placement starts with.
struct KindRow {
    const char* kind;
    const char* baseName;
    int code; // CObjectData::kind*
    Script script;
};

// Tested in this order.
const KindRow kKinds[] = {
    {"bmp", "画像", CObjectData::kindPicture, scriptShow},
    {"avi", "動画", CObjectData::kindMovie, scriptPlay},
    {"wav", "効果音", CObjectData::kindSound, scriptSound},
    {"strings", "テキスト", CObjectData::kindText, scriptShow},
    {"watch", "時計", CObjectData::kindClock, scriptShow},
    {"連続画像", "連続画像", CObjectData::kindContinuous, scriptShow},
};

// Builds a new placement's script from two keys: one at 0 that hides or stops it, and one at
// nFrame that shows or plays it. A sound made at frame 12 gets "key(0,stop)" and "key(12,play)".
CString DefaultScript(Script script, int nFrame)
{
    CString frame, text;
    frame.Format("%d", nFrame);
    switch (script) {
    case scriptPlay: text.Format("key(0,hide,move(0,0))\r\nkey(%s,show,play,move(0,0),mftion(1.0,1.0))\r\n", frame.GetString()); break;
    case scriptSound: text.Format("key(0,stop)\r\nkey(%s,play)\r\n", frame.GetString()); break;
    default: text.Format("key(0,hide,move(0,0))\r\nkey(%s,show,move(0,0),mftion(1.0,1.0))\r\n", frame.GetString()); break;
    }
    return text;
}

// Frame 1 stands in when there is no timeline or its window does not exist.
int CurrentFrame() { return g_pFrameView && g_pFrameView->GetSafeHwnd() ? g_pFrameView->GetCurrentFrame() : 1; }

void RedrawWorkspace()
{
    if (g_FrameViewHooks.redrawWorkspace)
        g_FrameViewHooks.redrawWorkspace();
}

// One material editor of a kind, run modally on a material, and what it
// gives back. Only the editor of the kind exists.
class CMaterialEditorRun {
public:
    // The default branch takes any other code for continuous pictures, so callers must pass a
    // valid kind: the new command takes it from kKinds, the edit command checks the range first.
    CMaterialEditorRun(int nKind, CObjectData* pMaterial, LPCTSTR lpszName) : m_nKind(nKind)
    {
        switch (nKind) {
        case CObjectData::kindPicture: m_pBmp.reset(new CObjectBmpEditDialog(pMaterial, lpszName, nullptr)); break;
        case CObjectData::kindMovie: m_pMovie.reset(new CObjectMovieEditDialog(pMaterial, lpszName, nullptr)); break;
        case CObjectData::kindSound: m_pWave.reset(new CObjectWaveEditDialog(pMaterial, lpszName, nullptr)); break;
        case CObjectData::kindText: m_pText.reset(new CObjectTextEditDialog(pMaterial, lpszName, nullptr)); break;
        case CObjectData::kindClock: m_pClock.reset(new CObjectClockEditDialog(pMaterial, lpszName, nullptr)); break;
        default: m_pGraphics.reset(new CObjectGraphicsEditDialog(pMaterial, lpszName, nullptr)); break;
        }
    }

    // The dialog object outlives its window, so the accessors below can read its members after
    // DoModal has returned.
    BOOL Run() { return Dialog().DoModal() == IDOK; }

    CDialog& Dialog()
    {
        // Exactly one pointer is set, so the order of the tests does not matter and the last
        // return needs none. A new kind needs its branch in each accessor.
        if (m_pBmp) return *m_pBmp;
        if (m_pMovie) return *m_pMovie;
        if (m_pWave) return *m_pWave;
        if (m_pText) return *m_pText;
        if (m_pClock) return *m_pClock;
        return *m_pGraphics;
    }
    CString Name() const
    {
        if (m_pBmp) return m_pBmp->m_strName;
        if (m_pMovie) return m_pMovie->m_strName;
        if (m_pWave) return m_pWave->m_strName;
        if (m_pText) return m_pText->m_strName;
        if (m_pClock) return m_pClock->m_strName;
        return m_pGraphics->m_strName;
    }
    // The file (picture, movie, sound) or folder and pattern (continuous
    // pictures); empty for texts and clocks.
    CString Path() const
    {
        if (m_pBmp) return m_pBmp->m_strPath;
        if (m_pMovie) return m_pMovie->m_strPath;
        if (m_pWave) return m_pWave->m_strPath;
        if (m_pGraphics) return m_pGraphics->m_strPath;
        return CString();
    }
    // Black is transparent (pictures, movies, continuous pictures), or the
    // transparent background (texts, clocks).
    int Flag() const
    {
        if (m_pBmp) return m_pBmp->m_nBlackTransparent;
        if (m_pMovie) return m_pMovie->m_nBlackTransparent;
        if (m_pText) return m_pText->m_nTransparent;
        if (m_pClock) return m_pClock->m_nTransparent;
        if (m_pGraphics) return m_pGraphics->m_nBlackTransparent;
        return 0;
    }
    // Null for sounds.
    CGraphicMove* Motion() const
    {
        if (m_pBmp) return m_pBmp->m_pMotion;
        if (m_pMovie) return m_pMovie->m_pMotion;
        if (m_pText) return m_pText->m_pMotion;
        if (m_pClock) return m_pClock->m_pMotion;
        if (m_pGraphics) return m_pGraphics->m_pMotion;
        return nullptr;
    }
    // -1 for sounds, which have no motion.
    int MotionType() const
    {
        if (m_pBmp) return m_pBmp->m_nMotionType;
        if (m_pMovie) return m_pMovie->m_nMotionType;
        if (m_pText) return m_pText->m_nMotionType;
        if (m_pClock) return m_pClock->m_nMotionType;
        if (m_pGraphics) return m_pGraphics->m_nMotionType;
        return -1;
    }
    // These three give null unless the editor is of the matching kind, so callers can test the
    // pointer. The object is the editor's own, not a copy.
    CTextSurface* Text() const { return m_pText ? m_pText->m_pText : nullptr; }
    CClockSurface* Clock() const { return m_pClock ? m_pClock->m_pClock : nullptr; }
    CContinuousPicture* Pictures() const { return m_pGraphics ? m_pGraphics->m_pPictures : nullptr; }
    int Kind() const { return m_nKind; }

private:
    int m_nKind;
    std::unique_ptr<CObjectBmpEditDialog> m_pBmp;
    std::unique_ptr<CObjectMovieEditDialog> m_pMovie;
    std::unique_ptr<CObjectWaveEditDialog> m_pWave;
    std::unique_ptr<CObjectTextEditDialog> m_pText;
    std::unique_ptr<CObjectClockEditDialog> m_pClock;
    std::unique_ptr<CObjectGraphicsEditDialog> m_pGraphics;
};

void SetSourcePath(CObjectData* pMaterial, const CString& path)
{
    // The path string is allocated when the material first gets one; later paths reuse it.
    if (pMaterial->m_pSourcePath == nullptr)
        pMaterial->m_pSourcePath = new CString(path);
    else
        *pMaterial->m_pSourcePath = path;
}

// Changes only this one bit; the material's other flags stay as they are.
void SetBlackFlag(CObjectData* pMaterial, int nFlag)
{
    if (nFlag)
        pMaterial->m_nFlags |= CObjectData::flagBlackTransparent;
    else
        pMaterial->m_nFlags &= ~DWORD(CObjectData::flagBlackTransparent);
}

// What the editor gave, into the material (its row is not written).
void ApplyEditorValues(CObjectData* pMaterial, const CMaterialEditorRun& editor)
{
    switch (editor.Kind()) {
    case CObjectData::kindSound:
        // A sound takes nothing but its path: it has neither a transparency flag nor a motion.
        SetSourcePath(pMaterial, editor.Path());
        return;
    case CObjectData::kindText:
        SetBlackFlag(pMaterial, editor.Flag());
        pMaterial->SetGraphicMove(editor.Motion());
        // The text goes over as a serialized blob, the same form in which the new command gives
        // its default text to CObjectData.
        if (CTextSurface* pText = editor.Text()) {
            CByteArray blob;
            pText->Serialize(blob);
            pMaterial->SetTextData(blob.GetData(), DWORD(blob.GetSize()), editor.Flag());
        }
        return;
    case CObjectData::kindClock:
        SetBlackFlag(pMaterial, editor.Flag());
        pMaterial->SetGraphicMove(editor.Motion());
        if (CClockSurface* pClock = editor.Clock()) {
            CByteArray blob;
            // A clock's contents are its format, font and two colours; they are packed by the same
            // function that makes the default clock, so both have one layout.
            BuildClockBlob(blob, pClock->m_Format, &pClock->m_LogFont, pClock->m_TextColour, pClock->m_KeyColour);
            pMaterial->SetClockData(blob.GetData(), DWORD(blob.GetSize()), editor.Flag());
        }
        return;
    default:
        SetBlackFlag(pMaterial, editor.Flag());
        pMaterial->SetGraphicMove(editor.Motion());
        SetSourcePath(pMaterial, editor.Path());
        // Beyond the path, continuous pictures have a list of their own. It is copied into the
        // material's object, made here if there is none, so that the material does not hold the
        // editor's pointer.
        if (editor.Kind() == CObjectData::kindContinuous && editor.Pictures()) {
            if (pMaterial->m_pContinuousPicture == nullptr)
                pMaterial->m_pContinuousPicture = new CContinuousPicture;
            pMaterial->m_pContinuousPicture->Copy(editor.Pictures());
        }
        return;
    }
}

// Whether the editor changed anything of the material or the placement's
// name.
bool EditorChangedMaterial(CObjectData* pMaterial, const CProgramData* pPlacement, const CMaterialEditorRun& editor)
{
    // Compared with the placement's name, not the material's, because that is the name the editor
    // was opened with.
    if (editor.Name() != pPlacement->m_strObjectName)
        return true;
    // Sounds leave here because the tests below do not suit them: MotionType() would give -1 and
    // be compared with the material's move type.
    if (editor.Kind() == CObjectData::kindSound)
        return editor.Path() != MaterialSourcePath(pMaterial);
    const CGraphicMove none;
    // A material without a motion counts as having a default one, so an editor that still holds
    // default values does not look changed.
    const CGraphicMove* pOld = pMaterial->m_pGraphicMove ? pMaterial->m_pGraphicMove : &none;
    if (editor.Motion() && editor.Motion()->IsChanged(*pOld))
        return true;
    if (editor.MotionType() != pMaterial->GetMoveType())
        return true;
    // Both sides are reduced to set or not set, since the editor gives a number and the material a
    // bit of m_nFlags whose values need not be equal.
    if ((editor.Flag() != 0) != ((pMaterial->m_nFlags & CObjectData::flagBlackTransparent) != 0))
        return true;
    switch (editor.Kind()) {
    case CObjectData::kindText:
        // A text missing on either side counts as a change, which also keeps IsDifferent from
        // being called without a text to compare. Clocks and continuous pictures follow the same
        // rule.
        return !pMaterial->m_pText || !editor.Text() || editor.Text()->IsDifferent(pMaterial->m_pText);
    case CObjectData::kindClock:
        return !pMaterial->m_pClock || !editor.Clock() || editor.Clock()->IsDifferent(pMaterial->m_pClock);
    case CObjectData::kindContinuous:
        return !pMaterial->m_pContinuousPicture || !editor.Pictures() ||
               editor.Pictures()->IsDifferent(pMaterial->m_pContinuousPicture);
    default:
        return editor.Path() != MaterialSourcePath(pMaterial);
    }
}

// The placements that show the material.
std::vector<CProgramData*> PlacementsOf(const CObjectData* pMaterial)
{
    // Matches by the object pointer and not by name, so the result holds even while placements are
    // being renamed.
    std::vector<CProgramData*> placements;
    for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i) {
        auto* p = static_cast<CProgramData*>(g_ProgramList[i]);
        if (p && p->m_pObject == pMaterial)
            placements.push_back(p);
    }
    return placements;
}

// A unique name for the material. Its present name stays (another
// material's name that merely contains it is no reason to change a name
// the user kept); the placements of the material itself carry its present
// name and are no clash, so they are left out of the test while it runs.
CString UniqueNameForMaterial(const CString& typed, CObjectData* pMaterial, CProgramData* pPlacement)
{
    if (typed == pMaterial->m_strName)
        return typed;
    // Collected before any name is replaced; names and placements run in parallel, so index i
    // restores the right one.
    std::vector<CProgramData*> placements = PlacementsOf(pMaterial);
    std::vector<CString> names;
    for (CProgramData* p : placements) {
        names.push_back(p->m_strObjectName);
        // The placeholder is a control character, which a typed name is not expected to contain.
        // The edited placement keeps its name, because it is passed to MakeUniqueObjectName
        // itself. With three placements of "A" and "B" typed, the two others hold the placeholder
        // during the test.
        if (p != pPlacement)
            p->m_strObjectName = CString("\x01");
    }
    CString name = MakeUniqueObjectName(typed, pMaterial, pPlacement);
    // The old names go back before returning; the caller decides which placements take the new
    // one.
    for (size_t i = 0; i < placements.size(); ++i)
        placements[i]->m_strObjectName = names[i];
    return name;
}

} // namespace

// Creates a material in two stages. A temporary CObjectData with default name and contents gives
// the editor something to work on; after OK a table record is added, and the object takes that
// record's ID and name before its values are written. Cancel returns before the project or its
// tables are changed.
void Action_NewCObjectEditDialog(CString strKind)
{
    try {
        const int nFrame = CurrentFrame();
        const KindRow* pRow = nullptr;
        for (const KindRow& row : kKinds)
            if (strKind == row.kind) {
                pRow = &row;
                break;
            }
        if (!pRow)
            return;
        // Built before the editor opens, so the showing key lies at the frame where the command
        // was given.
        const CString script = DefaultScript(pRow->script, nFrame);

        CString name = MakeUniqueObjectName(pRow->baseName, nullptr, nullptr);

        CByteArray data;
        // Texts and clocks have no file; their default contents go into the data. For the other
        // kinds the data stays empty.
        if (pRow->code == CObjectData::kindText) {
            CTextSurface text;
            text.m_Text = kDefaultText;
            text.Serialize(data);
        } else if (pRow->code == CObjectData::kindClock) {
            // A fresh text surface serves only as the source of the default font and colours.
            CTextSurface text;
            BuildClockBlob(data, 0, &text.m_LogFont, text.m_TextColour, text.m_KeyColour);
        }

        const DWORD nRows = g_pObjectTableSet ? DWORD(g_pObjectTableSet->GetRecordCount()) : 0;
        std::unique_ptr<CObjectData> material(new CObjectData(nullptr, nRows, name, data, pRow->kind, ""));
        if (pRow->code == CObjectData::kindContinuous) {
            material->m_bSubFolders = 1;
            if (material->m_pContinuousPicture)
                material->m_pContinuousPicture->m_SubFolders = 1;
        }

        CMaterialEditorRun editor(pRow->code, material.get(), name);
        if (!editor.Run())
            return;

        // The snapshot comes before the first table change, so that it holds the project without
        // the new material.
        g_ProjectFlags |= kProjectModified;
        SaveUndoSnapshot("CProgramData::WriteDB", "Action_NewCObjectEditDialog1", "Action_NewCObjectEditDialog2");

        const CString typed = editor.Name();
        // Tested a second time because the name may have been changed in the editor; the user is
        // told only when the result differs from what was typed.
        name = MakeUniqueObjectName(typed, nullptr, nullptr);
        if (name != typed) {
            CString text;
            text.Format("オブジェクトの名前「%s」は「%s」になります。", typed.GetString(), name.GetString());
            AfxMessageBox(text, MB_OK);
        }

        CObjectTableSet* pTable = g_pObjectTableSet;
        if (!pTable)
            return;
        CByteArray row;
        // The record's data is the path with its terminating zero: "C:\a.bmp", 8 characters, gives
        // 9 bytes. Texts and clocks start with an empty row and get their blob through
        // ApplyEditorValues.
        if (pRow->code != CObjectData::kindText && pRow->code != CObjectData::kindClock) {
            const CString path = editor.Path();
            row.SetSize(path.GetLength() + 1);
            std::memcpy(row.GetData(), path.GetString(), size_t(path.GetLength()) + 1);
        }
        if (!pTable->AddRecord(name, row.GetData(), DWORD(row.GetSize()), "", pRow->kind))
            return;
        // The record's ID and name must be in the object before WriteDB. They are also kept in
        // locals, because the object is freed before the record is looked up again.
        material->m_nID = DWORD(pTable->m_lID);
        material->m_strName = pTable->m_strName;
        ApplyEditorValues(material.get(), editor);
        material->WriteDB();
        const LONG nID = LONG(material->m_nID);
        const CString placed = material->m_strName;

        // The placement is given the material's name, by which it finds the material at loading,
        // and the script built above.
        if (g_pWorldObjectTableSet)
            g_pWorldObjectTableSet->InsertFront(placed, placed, "", script, CByteArray());
        material.reset();

        CString filter;
        filter.Format("ID = %d", int(nID));
        // LoadCurrentMaterial takes no ID, so the search before it has to settle which record is
        // current.
        if (pTable->FindFirst(filter) && g_pMaintainObjectsDialog)
            g_pMaintainObjectsDialog->LoadCurrentMaterial();
        if (g_pFrameEditerDialog)
            g_pFrameEditerDialog->RefreshFrameView();
        // The placement went in at the front, so row 0 is the one to select, once the refresh
        // above has run.
        if (g_pFrameView && g_pFrameView->GetSafeHwnd() && g_ProgramList.GetSize() > 0)
            g_pFrameView->SelectProgram(0, 1, 0, 0);
        RedrawWorkspace();
    } catch (CException* e) {
        e->ReportError(MB_OK);
        e->Delete();
    }
}

// Edits the material of the placement at nIndex. The material may be shared, so a new name goes to
// all its placements and to the materials list, and all programs are reset afterwards.
void Action_CObjectEditDialog(int nIndex)
{
    if (nIndex < 0 || nIndex >= g_ProgramList.GetSize())
        return;
    auto* pPlacement = static_cast<CProgramData*>(g_ProgramList[nIndex]);
    CObjectData* pMaterial = pPlacement ? pPlacement->m_pObject : nullptr;
    if (!pMaterial)
        return;
    try {
        const int nKind = pMaterial->m_nKindCode;
        // Relies on the kind codes being consecutive from picture to continuous pictures. An
        // unknown code would otherwise open the continuous picture editor.
        if (nKind < CObjectData::kindPicture || nKind > CObjectData::kindContinuous)
            return;
        CMaterialEditorRun editor(nKind, pMaterial, pPlacement->m_strObjectName);
        if (!editor.Run())
            return;
        // OK without a change leaves no modified flag and no undo step.
        if (!EditorChangedMaterial(pMaterial, pPlacement, editor))
            return;

        g_ProjectFlags |= kProjectModified;
        SaveUndoSnapshot("CProgramData::WriteDB", "Action_CObjectEditDialog1", "Action_CObjectEditDialog2");

        const CString name = UniqueNameForMaterial(editor.Name(), pMaterial, pPlacement);
        // Placements find their material by name when the project loads:
        // every placement of the material takes the new name, or the next
        // load would drop the others.
        for (CProgramData* p : PlacementsOf(pMaterial)) {
            // Another placement that already has the name needs no new row; the edited one is
            // written in any case.
            if (p != pPlacement && p->m_strObjectName == name)
                continue;
            p->m_strObjectName = name;
            p->m_strEventName = name;
            p->WriteDB();
        }
        pMaterial->m_strName = name;
        if (g_pMaintainObjectsDialog) {
            CMaintainListCtrlTN& list = g_pMaintainObjectsDialog->m_List;
            // A row's item data is the material's address, so the row is found by identity and
            // renamed in place, without reloading the list.
            for (int i = 0; list.GetSafeHwnd() && i < list.GetItemCount(); ++i)
                if (list.GetItemData(i) == reinterpret_cast<DWORD_PTR>(pMaterial))
                    list.SetItemText(i, 0, name);
        }

        ApplyEditorValues(pMaterial, editor);
        pMaterial->WriteDB();
        // Other kinds are read again from the row just written, so ReadDB has to follow WriteDB.
        // Continuous pictures are not reread; their icon is made from frame 0, and stays as it was
        // when there is no frame or its conversion fails.
        if (nKind == CObjectData::kindContinuous) {
            CDrawSurface* pFrame =
                pMaterial->m_pContinuousPicture ? pMaterial->m_pContinuousPicture->GetFrame(0) : nullptr;
            CDIBitmap thumbnail;
            if (pFrame && pFrame->ToDIBitmap(&thumbnail) == 0)
                CObjectData::UpdateIcon(pMaterial, &thumbnail);
        } else {
            pMaterial->ReadDB(pMaterial->m_nID);
        }

        // Comes after the material has its final contents, so that the placement and the reset
        // programs start from the new state and not the old one.
        pPlacement->RebindObject();
        ResetAllPrograms();
        if (g_pFrameView && g_pFrameView->GetSafeHwnd())
            g_pFrameView->SelectProgram(nIndex, 1, 0, 0);
        RedrawWorkspace();
    } catch (CException* e) {
        e->ReportError(MB_OK);
        e->Delete();
    }
}
