// The key dialogs run modally as the timeline's key command runs them,
// driven through the modal hook: the key line each change and button leave,
// and how many undo snapshots they take.
#include "editor/editors/CBmpKeyDialog.h"
#include "editor/editors/CGraphicsKeyDialog.h"
#include "editor/editors/CKeyMediaControls.h"
#include "editor/editors/KeyDialogs.h"
#include "editor/shell/CUndoProjectHost.h"
#include "editor/shell/ProjectFiles.h"
#include "editor/shell/UndoStore.h"
#include "engine/database/CGraphicMove.h"
#include "engine/media/CCgrPosValue.h"
#include "engine/media/CContinuousPicture.h"
#include "engine/media/CDrawSurface.h"
#include "support/ByteFiles.h"
#include "support/DialogLayout.h"
#include "support/PictureBuilders.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"
#include "TimelineFixture.h"

#include <functional>
#include <string>

namespace {

// Counts the snapshots the edits ask for (the store flushes the project
// before each one); no file is copied.
class CountingUndoHost : public CUndoProjectHost {
public:
    CString GetWorkFileName() override { return CString(); }
    void FlushProject() override { ++m_nSnapshots; }
    void CloseTables() override {}
    bool ReloadProject() override { return true; }
    void RefreshInformation() override {}
    // Adds up over runs, so tests that loop over cases set it to 0 before each one.
    int m_nSnapshots = 0;
};

// The steps performed on an open dialog. It is called once for each dialog shown, so a placement
// with two media runs the same steps twice.
typedef std::function<void(CDialog*)> Drive;

// The buffer starts zeroed, so a control that is not there reads as an empty string.
std::string ItemText(CDialog* d, int id)
{
    char buf[512] = {};
    ::GetDlgItemText(d->m_hWnd, id, buf, sizeof buf);
    return buf;
}
// Setting the text notifies the dialog as typing does; the tests read a following slider straight
// afterwards without processing events.
void SetItem(CDialog* d, int id, const char* text) { ::SetDlgItemText(d->m_hWnd, id, text); }
// Sends the command straight to the dialog, past the button itself, and the handler has finished
// on return. A disabled button would not hold it back; use ClickItem where the control's own state
// has to change.
void Command(CDialog* d, int id) { ::SendMessage(d->m_hWnd, WM_COMMAND, static_cast<WPARAM>(id), 0); }
// Goes through the control, so a radio button really changes its check mark and its group; the
// events are then processed so that the dialog has reacted before the caller looks.
void ClickItem(CDialog* d, int id)
{
    vel::ClickControl(::GetDlgItem(d->m_hWnd, id));
    vel::ProcessPendingEvents();
}
bool Enabled(CDialog* d, int id) { return ::IsWindowEnabled(::GetDlgItem(d->m_hWnd, id)) != FALSE; }
bool Checked(CDialog* d, int id) { return ::IsDlgButtonChecked(d->m_hWnd, id) == BST_CHECKED; }
void Slide(CDialog* d, int id, int pos)
{
    vel::MoveSlider(::GetDlgItem(d->m_hWnd, id), pos);
    vel::ProcessPendingEvents();
}
int SliderPos(CDialog* d, int id) { return int(::SendDlgItemMessage(d->m_hWnd, id, TBM_GETPOS, 0, 0)); }

// Writes a uniform grey picture with three bytes per pixel. Rows are padded to a multiple of four
// bytes: a width of 50 needs 150 bytes and takes 152.
std::string WriteBmp(const std::string& path, int w, int h)
{
    picture::BmpSpec s;
    s.width = w;
    s.height = h;
    s.pixels.assign(size_t((w * 3 + 3) & ~3) * h, 0x80);
    WriteBytes(path, picture::MakeBmp(s));
    return path;
}

// The keys at 5 and 6 are equal, so movement starts at 6 and runs to 20. Frame 7 is 1/14 of the
// way: x is 10 + 40/14 = 12.857, which the tests expect as 12.000, while the scale 1 + 1/14 is
// expected as 1.071. Positions in between are thus cut to whole pixels and scales are not.
const char kPictureScript[] = "key(0,hide,move(0,0))\r\n"
                              "key(5,show,move(10,20),mftion(1.0,1.0))\r\n"
                              "key(6,show,move(10,20),mftion(1.0,1.0))\r\n"
                              "key(20,show,move(50,60),mftion(2.0,2.0))\r\n";

// Runs the key dialogs on placements built from scripts, with undo snapshots counted and message
// boxes answered by script. Run opens and drives the dialogs, and Line then reads back the key
// that resulted.
class KeyDialogs : public TimelineFixture {
protected:
    // A skipped base set-up leaves the globals alone here, and TearDown checks the same condition.
    // The flags are saved after the base set-up, so they are the state each case starts from.
    void SetUp() override
    {
        TimelineFixture::SetUp();
        if (IsSkipped())
            return;
        m_flags = g_ProjectFlags;
        SetUndoProjectHost(&m_undo);
    }
    // The undo host is a member of this fixture, so the global pointer to it has to be cleared
    // before the fixture goes away.
    void TearDown() override
    {
        if (!IsSkipped()) {
            vel::SetModalDialogHook(nullptr);
            SetUndoProjectHost(nullptr);
            g_ProjectFlags = m_flags;
        }
        TimelineFixture::TearDown();
    }

    // A picture material of its own size.
    CObjectData* PictureMaterial(int w, int h)
    {
        auto* m = new CObjectData();
        m->m_nKindCode = CObjectData::kindPicture;
        m->m_strName = "pic";
        // The size is part of the file name, so pictures of different sizes in one test do not
        // overwrite each other.
        m->m_pPicture =
            new CDrawSurface(WriteBmp(m_dir.Path() + "p" + std::to_string(w) + "x" + std::to_string(h) + ".bmp", w, h)
                                 .c_str(),
                             0);
        m->m_pGraphicMove = new CGraphicMove;
        g_ObjectList.Add(m);
        return m;
    }
    // The list size is read before the placement is added, so the number passed to SetData is the
    // index the placement is about to get.
    CProgramData* Place(CObjectData* m, const char* script)
    {
        auto* p = new CProgramData();
        p->SetData(DWORD(g_ProgramList.GetSize()), "ev", m->m_strName, "", script, CByteArray(), m);
        g_ProgramList.Add(p);
        return p;
    }

    // Opens the key dialogs of the placement at the frame (as the timeline
    // does) and drives the one shown; the drive closes it.
    void Run(CProgramData* p, int nFrame, const Drive& drive, CFrameView* pView = nullptr)
    {
        // EditProgramKeys is given no frame number, so the placement has to stand on the wanted
        // frame before the call.
        p->ResetState();
        p->SeekFrame(nFrame, 0, TRUE);
        m_ids.clear();
        // Runs for every dialog that opens and notes its template id first, so m_ids also shows
        // how many dialogs came and in which order.
        vel::SetModalDialogHook([&](UINT id, CDialog* d) {
            m_ids.push_back(id);
            drive(d);
        });
        EditProgramKeys(p, pView);
        // The hook refers to the drive and to locals of this call, so it must not outlive it.
        vel::SetModalDialogHook(nullptr);
    }

    static std::string Line(CProgramData* p, int nFrame)
    {
        const int i = p->FindExactKey(nFrame);
        return i < 0 ? std::string("<none>") : std::string(p->GetKeyLines()[i]);
    }

    CountingUndoHost m_undo;
    // Answers are queued before the command that brings up the question, because the box is
    // answered while that command is still running.
    ScriptedMessageBoxes m_boxes;
    TempFolder m_dir;
    // Template ids of the dialogs shown by the latest Run, in order.
    std::vector<UINT> m_ids;
    // Project flags as found at set-up, put back between cases and at the end.
    DWORD m_flags = 0;
};

// Each row opens the picture dialog on a fresh placement, performs its steps and checks the key
// line, the snapshots and the stored script. A key that is not written keeps its text, such as
// move(50,60), while a written one gets three decimals, so the format alone shows whether a write
// took place. Frame numbers in the dialog are one lower than on the timeline: timeline frame 20 is
// shown as 19.
TEST_F(KeyDialogs, PictureKeyLinesAndSnapshots)
{
    // Nothing follows the key at 6, so frame 7 holds that key's values unchanged instead of lying
    // between two keys.
    const char* const twoKeys = "key(0,hide,move(0,0))\r\n"
                                "key(5,show,move(10,20),mftion(1.0,1.0))\r\n"
                                "key(6,show,move(10,20),mftion(1.0,1.0))\r\n";
    // The effect time is 1234 ms, a value that would be lost if it were rounded to tenths of a
    // second on its way through the dialog.
    const char* const effectScript = "key(0,hide,move(0,0))\r\n"
                                     "key(6,show,move(10,20),mftion(1.0,1.0))\r\n"
                                     "key(20,show,move(50,60),mftion(2.0,2.0),Effect1(EType1,ETime1234))\r\n";
    struct Case {
        const char* what;
        const char* script;
        int frame;        // the timeline frame the dialog opens on
        Drive drive;
        // Differs from frame where the steps type another frame number or where a neighbouring key
        // must stay untouched.
        int keyFrame;     // the key looked at afterwards
        const char* line; // its line ("<none>": no key there)
        int snapshots;
        const char* stored; // in the stored script, or null
        const char* notStored;
    } cases[] = {
        {"OK untouched on a key", kPictureScript, 20, [](CDialog* d) { Command(d, IDOK); }, 20,
         "key(20,show,move(50,60),mftion(2.0,2.0))\r\n", 0, nullptr, nullptr},
        {"OK untouched beside a key on the frame before creates the key", twoKeys, 7,
         [](CDialog* d) { Command(d, IDOK); }, 7, "key(7,show,move(10.000,20.000),mftion(1.000,1.000))\r\n", 1,
         "key(7,", nullptr},
        {"OK untouched between keys creates the key", kPictureScript, 7, [](CDialog* d) { Command(d, IDOK); }, 7,
         "key(7,show,move(12.000,22.000),mftion(1.071,1.071))\r\n", 1, "key(7,", nullptr},
        {"a new position", kPictureScript, 20,
         [](CDialog* d) {
             // One changed field has the whole line written again from the dialog, so the
             // untouched y and scales change their format too.
             SetItem(d, IDC_KEY_X, "99");
             Command(d, IDOK);
         },
         20, "key(20,show,move(99.000,60.000),mftion(2.000,2.000))\r\n", 1, "move(99.000,60.000)", nullptr},
        {"scale 0 is stored as 0.001", kPictureScript, 20,
         [](CDialog* d) {
             SetItem(d, IDC_KEY_SCALE_X, "0");
             Command(d, IDOK);
         },
         20, "key(20,show,move(50.000,60.000),mftion(0.001,2.000))\r\n", 1, nullptr, nullptr},
        {"Apply of a position, then Cancel", kPictureScript, 20,
         [](CDialog* d) {
             // Cancel does not take back what Apply has written.
             SetItem(d, IDC_KEY_X, "99");
             Command(d, IDC_KEY_APPLY);
             Command(d, IDCANCEL);
         },
         20, "key(20,show,move(99.000,60.000),mftion(2.000,2.000))\r\n", 1, "move(99.000,60.000)", nullptr},
        {"Apply of the opacity alone, then OK", kPictureScript, 20,
         [](CDialog* d) {
             // The dialog works in percent and the key in a fraction with six decimals: 40 becomes
             // 0.400000.
             SetItem(d, IDC_KEY_OPACITY, "40");
             Command(d, IDC_KEY_APPLY);
             Command(d, IDOK);
         },
         20, "key(20,show,move(50.000,60.000),mftion(2.000,2.000),opacity(0.400000))\r\n", 1, "opacity(0.400000)",
         nullptr},
        {"Apply of a view rectangle alone, then OK", kPictureScript, 20,
         [](CDialog* d) {
             // The right edge stays at 80, the width of the picture, yet the key holds 70: the
             // third number is the width from the left edge, 80 - 10, not the right edge.
             SetItem(d, IDC_KEY_VIEW_LEFT, "10");
             Command(d, IDC_KEY_APPLY);
             Command(d, IDOK);
         },
         20, "key(20,show,move(50.000,60.000),mftion(2.000,2.000),ViewRectKey(10,0,70,60))\r\n", 1,
         "ViewRectKey(10,0,70,60)", nullptr},
        {"Cancel keeps what Apply did, not the edits after it", kPictureScript, 20,
         [](CDialog* d) {
             SetItem(d, IDC_KEY_OPACITY, "40");
             Command(d, IDC_KEY_APPLY);
             SetItem(d, IDC_KEY_X, "99");
             Command(d, IDCANCEL);
         },
         20, "key(20,show,move(50.000,60.000),mftion(2.000,2.000),opacity(0.400000))\r\n", 1, "opacity(0.400000)",
         "move(99"},
        {"two Applies and OK store once", kPictureScript, 20,
         [](CDialog* d) {
             // The snapshot belongs to the whole time the dialog is open: the first write takes
             // it, and the second Apply and the OK add none.
             SetItem(d, IDC_KEY_X, "99");
             Command(d, IDC_KEY_APPLY);
             SetItem(d, IDC_KEY_X, "98");
             Command(d, IDC_KEY_APPLY);
             Command(d, IDOK);
         },
         20, "key(20,show,move(98.000,60.000),mftion(2.000,2.000))\r\n", 1, "move(98.000,60.000)", nullptr},
        {"frame -1 is refused and leaves the frame-0 key", kPictureScript, 20,
         [](CDialog* d) {
             // A typed -1 would be timeline frame 0, the place of the header key. The refused OK
             // leaves the dialog open, so the steps need a Cancel to end it.
             SetItem(d, IDC_KEY_FRAME, "-1");
             SetItem(d, IDC_KEY_X, "99");
             Command(d, IDOK);
             EXPECT_TRUE(::IsWindowVisible(d->m_hWnd));
             Command(d, IDCANCEL);
         },
         0, "key(0,hide,move(0,0))\r\n", 0, nullptr, nullptr},
        {"frame 99 of 100 is refused", kPictureScript, 20,
         [](CDialog* d) {
             // A typed 99 means timeline frame 100, one past the last of the frames 0 to 99.
             SetItem(d, IDC_KEY_FRAME, "99");
             Command(d, IDOK);
             EXPECT_TRUE(::IsWindowVisible(d->m_hWnd));
             Command(d, IDCANCEL);
         },
         100, "<none>", 0, nullptr, nullptr},
        {"frame 98 is the last one", kPictureScript, 20,
         [](CDialog* d) {
             // A typed 98 is timeline frame 99, the last valid one, so the new key is looked up at
             // 99.
             SetItem(d, IDC_KEY_FRAME, "98");
             Command(d, IDOK);
         },
         99, "key(99,show,move(50.000,60.000),mftion(2.000,2.000))\r\n", 1, "key(99,", nullptr},
        {"an untouched effect time keeps its milliseconds", effectScript, 20, [](CDialog* d) { Command(d, IDOK); },
         20, "key(20,show,move(50,60),mftion(2.0,2.0),Effect1(EType1,ETime1234))\r\n", 0, nullptr, nullptr},
        {"an untouched effect time is written exactly", effectScript, 20,
         [](CDialog* d) {
             // Changing y has the whole key written again, and the effect time must still come out
             // as 1234 rather than as a rounded number.
             SetItem(d, IDC_KEY_Y, "61");
             Command(d, IDOK);
         },
         20, "key(20,show,move(50.000,61.000),mftion(2.000,2.000),Effect1(EType1,ETime1234))\r\n", 1, nullptr,
         nullptr},
        {"a typed effect time is rounded to the millisecond", effectScript, 20,
         [](CDialog* d) {
             // Seconds become milliseconds by rounding. A binary value just below 4.1 would give
             // 4099 if the rest were cut off.
             SetItem(d, IDC_KEY_EFFECT_TIME, "4.1");
             Command(d, IDOK);
         },
         20, "key(20,show,move(50.000,60.000),mftion(2.000,2.000),Effect1(EType1,ETime4100))\r\n", 1, nullptr,
         nullptr},
        {"an effect time that is no number is refused", effectScript, 20,
         [](CDialog* d) {
             // The digits in front are not enough: the letter after them makes the whole field
             // invalid, and nothing is written.
             SetItem(d, IDC_KEY_EFFECT_TIME, "1.2s");
             Command(d, IDOK);
             EXPECT_TRUE(::IsWindowVisible(d->m_hWnd));
             Command(d, IDCANCEL);
         },
         20, "key(20,show,move(50,60),mftion(2.0,2.0),Effect1(EType1,ETime1234))\r\n", 0, nullptr, nullptr},
        {"next key, OK to the question, creates the key", kPictureScript, 7,
         [this](CDialog* d) {
             // Frame 7 has no key, so leaving it raises the question whether to create one. OK
             // writes the key there, and the dialog then moves on to timeline frame 20, shown as
             // 19.
             m_boxes.Answer(IDOK);
             Command(d, ID_KEY_NEXT);
             EXPECT_EQ(ItemText(d, IDC_KEY_FRAME), "19");
             Command(d, IDCANCEL);
         },
         7, "key(7,show,move(12.000,22.000),mftion(1.071,1.071))\r\n", 1, "key(7,", nullptr},
        {"next key, Cancel to the question, still moves", kPictureScript, 7,
         [this](CDialog* d) {
             // Cancel declines the new key, not the move: x already shows 50, the value of the key
             // at frame 20.
             m_boxes.Answer(IDCANCEL);
             Command(d, ID_KEY_NEXT);
             EXPECT_EQ(ItemText(d, IDC_KEY_FRAME), "19");
             EXPECT_EQ(ItemText(d, IDC_KEY_X), "50");
             Command(d, IDCANCEL);
         },
         7, "<none>", 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Every case gets its own placement, so a key written by one row cannot show up in the
        // next.
        DeleteAllPrograms();
        CProgramData* p = Place(PictureMaterial(80, 60), c.script);
        m_undo.m_nSnapshots = 0;
        Run(p, c.frame, c.drive);
        ASSERT_EQ(m_ids, std::vector<UINT>{IDD_BMP_KEY}) << c.what;
        EXPECT_EQ(Line(p, c.keyFrame), c.line) << c.what;
        EXPECT_EQ(m_undo.m_nSnapshots, c.snapshots) << c.what;
        // Line reads the parsed keys; this looks at the script text kept in the placement, which
        // has to carry the same change.
        if (c.stored)
            EXPECT_NE(std::string(p->m_strScript).find(c.stored), std::string::npos) << c.what << ": " << p->m_strScript;
        if (c.notStored)
            EXPECT_EQ(std::string(p->m_strScript).find(c.notStored), std::string::npos) << c.what;
        // The project counts as modified exactly when a snapshot was taken, unless the flag was
        // set before the test. The flags are then put back so that one case does not decide the
        // next.
        EXPECT_EQ((g_ProjectFlags & kProjectModified) != 0, c.snapshots > 0 || (m_flags & kProjectModified)) << c.what;
        g_ProjectFlags = m_flags;
    }
}

// Timeline frame 20 appears as 19 and, at 50 ms a frame, as 0.95 seconds. The view rectangle
// starts at the full 80 by 60 picture because the key names none. Typing 52.6 puts the slider on
// 53, where cutting off the decimals would give 52. The closing Cancel leaves no snapshot.
TEST_F(KeyDialogs, ShowsTheKeyAndRoundsTheOpacity)
{
    CProgramData* p = Place(PictureMaterial(80, 60), "key(0,hide,move(0,0))\r\n"
                                                     "key(5,show,move(10,20),mftion(1.0,1.0))\r\n"
                                                     "key(20,show,move(-7,8),mftion(1.5,0.5),opacity(0.53))\r\n");
    g_bHeadTimeView = 0;
    Run(p, 20, [](CDialog* d) {
        EXPECT_EQ(ItemText(d, IDC_KEY_FRAME), "19");
        EXPECT_EQ(ItemText(d, IDC_KEY_TIME), "0.95秒");
        EXPECT_EQ(ItemText(d, IDC_KEY_NAME), "ev");
        EXPECT_EQ(ItemText(d, IDC_KEY_X), "-7");
        EXPECT_EQ(ItemText(d, IDC_KEY_SCALE_Y), "0.5");
        EXPECT_EQ(ItemText(d, IDC_KEY_OPACITY), "53");
        EXPECT_EQ(SliderPos(d, IDC_KEY_OPACITY_SLIDER), 53);
        EXPECT_EQ(ItemText(d, IDC_KEY_WIDTH_RANGE), "0-80");
        EXPECT_EQ(ItemText(d, IDC_KEY_HEIGHT_RANGE), "0-60");
        EXPECT_EQ(ItemText(d, IDC_KEY_VIEW_RIGHT), "80");
        EXPECT_TRUE(Checked(d, IDC_KEY_EFFECT_NONE));
        // The edit leads the slider, rounded.
        SetItem(d, IDC_KEY_OPACITY, "52.6");
        EXPECT_EQ(SliderPos(d, IDC_KEY_OPACITY_SLIDER), 53);
        Command(d, IDCANCEL);
    });
    EXPECT_EQ(m_undo.m_nSnapshots, 0);
}

// Frame 6 has a later key and frame 20 is the last. Dragging the opacity to 0 clears the show mark
// on the last key alone; both keys still store opacity(0.000000).
TEST_F(KeyDialogs, OpacityDraggedToNothingHidesOnlyOnTheLastKey)
{
    for (int frame : {6, 20}) {
        CProgramData* p = Place(PictureMaterial(80, 60), kPictureScript);
        Run(p, frame, [frame](CDialog* d) {
            Slide(d, IDC_KEY_OPACITY_SLIDER, 0);
            EXPECT_EQ(ItemText(d, IDC_KEY_OPACITY), "0") << frame;
            EXPECT_EQ(Checked(d, IDC_KEY_SHOW), frame != 20) << frame;
            Command(d, IDOK);
        });
        EXPECT_NE(Line(p, frame).find(frame == 20 ? ",hide" : ",show"), std::string::npos) << Line(p, frame);
        EXPECT_NE(Line(p, frame).find("opacity(0.000000)"), std::string::npos) << Line(p, frame);
    }
}

// The vertical zebra depends on the width, the horizontal one on the height, and the grid needs
// both. A side of 50 is too small and one of 60 is enough: 50x60 offers only the horizontal zebra,
// 80x50 only the vertical one.
TEST_F(KeyDialogs, NarrowPicturesOfferFewerEffects)
{
    struct Case {
        int w, h;
        bool zebraV, zebraH, grid;
    } cases[] = {{80, 60, true, true, true}, {50, 60, false, true, false}, {80, 50, true, false, false},
                 {50, 50, false, false, false}};
    for (const Case& c : cases) {
        CProgramData* p = Place(PictureMaterial(c.w, c.h), kPictureScript);
        Run(p, 20, [&c](CDialog* d) {
            EXPECT_TRUE(Enabled(d, IDC_KEY_EFFECT_NONE));
            EXPECT_EQ(Enabled(d, IDC_KEY_EFFECT_ZEBRA_V), c.zebraV) << c.w << "x" << c.h;
            EXPECT_EQ(Enabled(d, IDC_KEY_EFFECT_ZEBRA_H), c.zebraH) << c.w << "x" << c.h;
            EXPECT_EQ(Enabled(d, IDC_KEY_EFFECT_GRID), c.grid) << c.w << "x" << c.h;
            Command(d, IDCANCEL);
        });
    }
}

// The choice goes through a real click so that the group also clears "none". The grid is written
// as EType3, and a negative time is accepted: -2.5 seconds become -2500 ms.
TEST_F(KeyDialogs, EffectRadioIsWrittenAsTheEffectType)
{
    CProgramData* p = Place(PictureMaterial(80, 60), kPictureScript);
    Run(p, 20, [](CDialog* d) {
        ClickItem(d, IDC_KEY_EFFECT_GRID);
        EXPECT_FALSE(Checked(d, IDC_KEY_EFFECT_NONE));
        SetItem(d, IDC_KEY_EFFECT_TIME, "-2.5");
        Command(d, IDOK);
    });
    EXPECT_NE(Line(p, 20).find("Effect1(EType3,ETime-2500)"), std::string::npos) << Line(p, 20);
}

// MoveTarget gets TRUE for the next key and FALSE for the previous one, wraps round at both ends
// and answers -1 when there is nowhere to go. With keys at 5, 20 and 120 and 100 frames, the next
// key after 20 is 5, because 120 is passed over and the search wraps.
TEST_F(KeyDialogs, MoveTargetsSkipTheHeaderAndFramesPastTheEnd)
{
    // The limit for valid targets; the rows with keys at 120, 150 and 160 rely on it.
    g_nFrameCount = 100;
    struct Case {
        const char* keys; // frames of the keys after the header key
        int frame;
        int next, previous;
    } cases[] = {
        {"", 10, -1, -1},           // only the header key: stay
        {"5", 10, 5, 5},            // one key: it, either way
        {"5,20,40", 20, 40, 5},     // on a key
        {"5,20,40", 30, 40, 20},    // between keys
        {"5,20,40", 40, 5, 20},     // the last key wraps to the first
        {"5,20,40", 5, 20, 40},     // the first key wraps to the last
        {"5,20,120", 20, 5, 5},     // a key past the frame count is never a target
        {"150,160", 20, -1, -1},    // no key on a valid frame
    };
    for (const Case& c : cases) {
        std::string script = "key(0,hide,move(0,0))\r\n";
        std::string keys = c.keys;
        // Cuts the comma list into keys. For "5,20" the first pass takes "5" and moves to position
        // 2, the second finds no comma, takes the rest and ends the loop. An empty list adds
        // nothing to the header key.
        for (size_t at = 0; !keys.empty() && at != std::string::npos;) {
            size_t comma = keys.find(',', at);
            script += "key(" + keys.substr(at, comma == std::string::npos ? std::string::npos : comma - at) +
                      ",show,move(0,0))\r\n";
            at = comma == std::string::npos ? comma : comma + 1;
        }
        // The target is worked out from the parsed keys alone, so neither a dialog nor an entry in
        // the program list is needed.
        CProgramData p;
        p.ParseScript(script.c_str());
        EXPECT_EQ(CKeyDialog::MoveTarget(&p, c.frame, TRUE), c.next) << c.keys << " @" << c.frame;
        EXPECT_EQ(CKeyDialog::MoveTarget(&p, c.frame, FALSE), c.previous) << c.keys << " @" << c.frame;
    }
}

// There is no key to move to, yet the question about creating one at the current frame is still
// asked, once. Declining it leaves the dialog at timeline frame 12. The question uses the dialog's
// numbering, hence 11.
TEST_F(KeyDialogs, PreviousKeyWithOnlyTheHeaderKeyStaysPut)
{
    CProgramData* p = Place(PictureMaterial(80, 60), "key(0,hide,move(0,0))\r\n");
    Run(p, 12, [this](CDialog* d) {
        m_boxes.Answer(IDCANCEL);
        Command(d, ID_KEY_PREVIOUS);
        EXPECT_EQ(ItemText(d, IDC_KEY_FRAME), "11");
        Command(d, IDCANCEL);
    });
    ASSERT_EQ(m_boxes.Shown().size(), 1u);
    EXPECT_EQ(m_boxes.Shown()[0].text, "11 フレームにキーを作成しますか？");
    EXPECT_EQ(p->GetKeyCount(), 1);
}

TEST_F(KeyDialogs, TheQuestionShowsSecondsWhenTheTimelineDoes)
{
    CProgramData* p = Place(PictureMaterial(80, 60), kPictureScript);
    // A global switch, set back after the run so that later tests see frame numbers again.
    // Timeline frame 11 lies ten frames of 50 ms from the start, hence 0.50 seconds in the
    // question.
    g_bHeadTimeView = 1;
    Run(p, 11, [this](CDialog* d) {
        m_boxes.Answer(IDCANCEL);
        Command(d, ID_KEY_NEXT);
        Command(d, IDCANCEL);
    });
    g_bHeadTimeView = 0;
    ASSERT_EQ(m_boxes.Shown().size(), 1u);
    EXPECT_EQ(m_boxes.Shown()[0].text, "0.50秒のフレームにキーを作成しますか？");
}

// Volume 0 to 100 maps to -10000 to 0 in steps of 100, so 50 becomes (50 - 100) * 100 = -5000.
// Balance -50 to 50 is multiplied by 200, so 3 becomes 600. Each pair in the tables must convert
// both ways without loss.
TEST(KeyMediaConversions, VolumeAndBalanceBothWays)
{
    struct Case {
        int dialog, placement;
    } volumes[] = {{100, 0}, {0, -10000}, {50, -5000}, {1, -9900}};
    for (const Case& c : volumes) {
        EXPECT_EQ(VolumeToPlacement(c.dialog), c.placement) << c.dialog;
        EXPECT_EQ(VolumeToDialog(c.placement), c.dialog) << c.placement;
    }
    Case balances[] = {{50, 10000}, {-50, -10000}, {0, 0}, {3, 600}, {-3, -600}};
    for (const Case& c : balances) {
        EXPECT_EQ(BalanceToPlacement(c.dialog), c.placement) << c.dialog;
        EXPECT_EQ(BalanceToDialog(c.placement), c.dialog) << c.placement;
    }
    // Values between two steps: -100 is half a balance step and is cut towards the centre, to 0.
    EXPECT_EQ(BalanceToDialog(-100), 0);
    EXPECT_EQ(BalanceToDialog(-200), -1);
    // -5050 lies halfway between 49 and 50 and must give 49. Dividing first and cutting -50.5 to
    // -50 would give 50, so the order of the arithmetic matters here.
    EXPECT_EQ(VolumeToDialog(-5050), 49);
}

// Unlike the picture dialog, the movie dialog writes its key on every accepted OK, even with
// nothing changed, so the first row already costs a snapshot. Play and pause exclude each other in
// the written line.
TEST_F(KeyDialogs, MovieKeysAlwaysWriteAndChooseOneAction)
{
    // The key at 11 pauses directly after the one at 10, so a dialog that looked one frame ahead
    // would show the wrong state. The script spells the pause word "pouse", and the expected lines
    // do the same.
    const char* script = "key(0,hide,move(0,0))\r\nkey(10,show,move(0,0),play)\r\nkey(11,pouse)\r\n";
    struct Case {
        const char* what;
        Drive drive;
        const char* has;
        int snapshots;
    } cases[] = {
        {"OK untouched writes the key again", [](CDialog* d) { Command(d, IDOK); }, ",loopstop,play,show", 1},
        {"pause after play leaves only pause",
         [](CDialog* d) {
             EXPECT_TRUE(Checked(d, IDC_KEY_PLAY));
             ClickItem(d, IDC_KEY_PAUSE);
             EXPECT_FALSE(Checked(d, IDC_KEY_PLAY));
             EXPECT_TRUE(Checked(d, IDC_KEY_PAUSE));
             Command(d, IDOK);
         },
         ",loopstop,pouse,show", 1},
        {"loop and volume",
         [](CDialog* d) {
             // Loop takes the place of loopstop in the written line. Volume 50 and balance -50 are
             // stored as -5000 and -10000, the conversions tested above.
             ClickItem(d, IDC_KEY_LOOP);
             SetItem(d, IDC_KEY_VOLUME, "50");
             SetItem(d, IDC_KEY_BALANCE, "-50");
             // The sliders follow their edits.
             EXPECT_EQ(SliderPos(d, IDC_KEY_VOLUME_SLIDER), 50);
             EXPECT_EQ(SliderPos(d, IDC_KEY_BALANCE_SLIDER), -50);
             Command(d, IDOK);
         },
         ",loop,play,show,move(0.000,0.000),mftion(1.000,1.000),volume(-5000),balance(-10000)", 1},
        {"volume 101 is refused",
         [](CDialog* d) {
             // One above the range: the dialog stays open and the key keeps its original text.
             SetItem(d, IDC_KEY_VOLUME, "101");
             Command(d, IDOK);
             EXPECT_TRUE(::IsWindowVisible(d->m_hWnd));
             Command(d, IDCANCEL);
         },
         "key(10,show,move(0,0),play)", 0},
    };
    for (const Case& c : cases) {
        DeleteAllPrograms();
        CProgramData* p = AddPlacement(1, script);
        m_undo.m_nSnapshots = 0;
        Run(p, 10, [&](CDialog* d) {
            // The key of the next frame does not decide this key's action.
            EXPECT_EQ(ItemText(d, IDC_KEY_STATE), "再生中") << c.what;
            c.drive(d);
        });
        ASSERT_EQ(m_ids, std::vector<UINT>{IDD_MOVIE_KEY}) << c.what;
        EXPECT_NE(Line(p, 10).find(c.has), std::string::npos) << c.what << ": " << Line(p, 10);
        EXPECT_EQ(m_undo.m_nSnapshots, c.snapshots) << c.what;
    }
}

// An untouched key is left alone here, in contrast to the movie dialog. Once something changes,
// the whole line is written, so loopstop and balance(0) appear although nobody set them. On a
// frame without a key, a plain OK creates one from the state at that frame.
TEST_F(KeyDialogs, SoundKeysStoreOnlyChanges)
{
    const char* script = "key(0,stop)\r\nkey(3,play,volume(0))\r\nkey(40,stop)\r\n";
    struct Case {
        const char* what;
        int frame;
        Drive drive;
        int keyFrame;
        const char* line;
        int snapshots;
    } cases[] = {
        {"OK untouched on a key", 3, [](CDialog* d) { Command(d, IDOK); }, 3, "key(3,play,volume(0))\r\n", 0},
        {"Cancel after a volume change", 3,
         [](CDialog* d) {
             SetItem(d, IDC_KEY_VOLUME, "50");
             Command(d, IDCANCEL);
         },
         3, "key(3,play,volume(0))\r\n", 0},
        {"OK after a volume change", 3,
         [](CDialog* d) {
             SetItem(d, IDC_KEY_VOLUME, "50");
             EXPECT_EQ(SliderPos(d, IDC_KEY_VOLUME_SLIDER), 50);
             Command(d, IDOK);
         },
         3, "key(3,loopstop,play,volume(-5000),balance(0))\r\n", 1},
        {"OK untouched off a key creates one", 4, [](CDialog* d) { Command(d, IDOK); }, 4,
         "key(4,loopstop,play,volume(0),balance(0))\r\n", 1},
        {"the stopped sound", 45,
         [](CDialog* d) {
             // The stop at frame 40 still holds at 45. Stop is the marked action although its
             // button is disabled, as is pause: with no sound playing, play is the one left to
             // choose.
             EXPECT_EQ(ItemText(d, IDC_KEY_STATE), "停止中");
             EXPECT_TRUE(Enabled(d, IDC_KEY_PLAY));
             EXPECT_FALSE(Enabled(d, IDC_KEY_PAUSE));
             EXPECT_FALSE(Enabled(d, IDC_KEY_STOP));
             EXPECT_TRUE(Checked(d, IDC_KEY_STOP));
             // The balance slider snaps to the centre near it.
             Slide(d, IDC_KEY_BALANCE_SLIDER, 4);
             EXPECT_EQ(SliderPos(d, IDC_KEY_BALANCE_SLIDER), 0);
             EXPECT_EQ(ItemText(d, IDC_KEY_BALANCE), "0");
             // The edit follows the slider, and 30 is stored as (30 - 100) * 100 = -7000.
             Slide(d, IDC_KEY_VOLUME_SLIDER, 30);
             EXPECT_EQ(ItemText(d, IDC_KEY_VOLUME), "30");
             Command(d, IDOK);
         },
         45, "key(45,loopstop,stop,volume(-7000),balance(0))\r\n", 1},
    };
    for (const Case& c : cases) {
        DeleteAllPrograms();
        CProgramData* p = AddPlacement(2, script);
        m_undo.m_nSnapshots = 0;
        Run(p, c.frame, c.drive);
        ASSERT_EQ(m_ids, std::vector<UINT>{IDD_WAVE_KEY}) << c.what;
        EXPECT_EQ(Line(p, c.keyFrame), c.line) << c.what;
        EXPECT_EQ(m_undo.m_nSnapshots, c.snapshots) << c.what;
    }
}

// Adds placements of a picture sequence to the key dialog fixture.
class GraphicsKeys : public KeyDialogs {
protected:
    // bKeyPositioned decides whether a key may choose the picture: with 1 the number field is
    // enabled, with 0 it is not. Each picture lasts 250 ms.
    CProgramData* SequencePlacement(BYTE bKeyPositioned)
    {
        auto* m = new CObjectData();
        m->m_nKindCode = CObjectData::kindContinuous;
        m->m_strName = "seq";
        m->m_pGraphicMove = new CGraphicMove;
        m->m_pContinuousPicture = new CContinuousPicture;
        m->m_pContinuousPicture->LoadFolder(nullptr, (veltest::MediaFixture("seq/") + "*.png").c_str(), 0,
                                            bKeyPositioned, 250, 0);
        g_ObjectList.Add(m);
        return Place(m, "key(0,hide,move(0,0))\r\nkey(10,show,move(0,0),mftion(1.0,1.0))\r\n");
    }
};

TEST_F(GraphicsKeys, PictureNumberIsCheckedAndChosenByTheKey)
{
    CProgramData* p = SequencePlacement(1);
    // With five pictures the numbers run from 0 to 4, so the 5 typed below is the first invalid
    // one.
    ASSERT_EQ(p->m_pContinuousPicture->GetSize(), 5);
    m_boxes.Answer(IDOK);
    Run(p, 10, [](CDialog* d) {
        EXPECT_TRUE(Enabled(d, IDC_KEY_PICTURE_NO));
        EXPECT_EQ(ItemText(d, IDC_KEY_PICTURE_NO), "0");
        SetItem(d, IDC_KEY_PICTURE_NO, "5");
        // Refused with a message box, answered by the IDOK queued above. The dialog stays open, so
        // the same steps can go on with a valid number.
        Command(d, IDOK);
        SetItem(d, IDC_KEY_PICTURE_NO, "3");
        EXPECT_NE(ItemText(d, IDC_KEY_PICTURE_FILE).find(".png"), std::string::npos);
        Command(d, IDOK);
    });
    ASSERT_EQ(m_ids, std::vector<UINT>{IDD_GRAPHICS_KEY});
    ASSERT_FALSE(m_boxes.Shown().empty());
    EXPECT_EQ(m_boxes.Shown()[0].text, "画像番号が不正です。");
    // 10 frames of 50 ms less three pictures of 250 ms.
    EXPECT_NE(Line(p, 10).find("cgrposset(-250)"), std::string::npos) << Line(p, 10);
    EXPECT_EQ(m_undo.m_nSnapshots, 1);
    // Seeking again makes the placement work out its picture from the new key: (500 + 250) / 250 =
    // 3.
    p->SeekFrame(10, 0, TRUE);
    EXPECT_EQ(p->m_pCgrPosValue->m_PictureIndex, 3);

    // The counterpart: pictures not positioned by keys leave the number field disabled.
    CProgramData* free = SequencePlacement(0);
    Run(free, 10, [](CDialog* d) {
        EXPECT_FALSE(Enabled(d, IDC_KEY_PICTURE_NO));
        Command(d, IDCANCEL);
    });
}

// The base is a whole number while frame times are not, so the direction of rounding matters.
// Frame 1 at 33.3 ms with picture 2 needs 33.3 - 200 = -166.7: a base of -167 shows 200.3 / 100 =
// picture 2, but -166 gives 199.7 / 100 = picture 1.
TEST(GraphicsKeyTimeBase, TheKeyFrameShowsTheChosenPicture)
{
    const double saved = g_dFrameTime;
    for (double frameTime : {50.0, 33.3, 66.7}) {
        g_dFrameTime = frameTime;
        for (int frame : {1, 2, 7, 30})
            for (int n : {0, 1, 2, 4}) {
                const int base = CGraphicsKeyDialog::PictureTimeBase(frame, n, 100);
                const int shown = int((frame * frameTime - base) / 100);
                EXPECT_EQ(shown, n) << frameTime << " ms, frame " << frame << ", picture " << n;
            }
    }
    // The frame time is global and other tests count on its usual value.
    g_dFrameTime = saved;
}

// All three placements exist before the first dialog opens, and each run must still bring up just
// the one dialog of its own medium. The controls are checked for overlaps and the tooltips for
// their text before the picture is saved.
TEST_F(KeyDialogs, ScreenshotsLayoutAndTooltips)
{
    struct Case {
        CProgramData* p;
        UINT id;
        const char* file;
        const char* caption;
    } cases[] = {
        {Place(PictureMaterial(80, 60), kPictureScript), IDD_BMP_KEY, "key-picture.png", "画像 キー 編集"},
        {AddPlacement(1, "key(0,hide,move(0,0))\r\nkey(10,show,move(0,0),play)\r\n"), IDD_MOVIE_KEY,
         "key-movie.png", "動画 キー 編集"},
        {AddPlacement(2, "key(0,stop)\r\nkey(3,play,volume(0))\r\n"), IDD_WAVE_KEY, "key-sound.png", "音声 キー 編集"},
    };
    for (const Case& c : cases) {
        Run(c.p, 20, [&c](CDialog* d) {
            char caption[128] = {};
            ::GetWindowText(d->m_hWnd, caption, sizeof caption);
            EXPECT_EQ(std::string(caption), c.caption);
            ExpectNoOverlaps(d->m_hWnd);
            std::string tip;
            ASSERT_TRUE(vel::ToolTipTextForTest(::GetDlgItem(d->m_hWnd, ID_KEY_NEXT), tip));
            EXPECT_EQ(tip, "次のキーへ移動します");
            ASSERT_TRUE(vel::ToolTipTextForTest(::GetDlgItem(d->m_hWnd, IDC_KEY_FRAME), tip));
            EXPECT_NE(tip.find("フレーム"), std::string::npos);
            SaveScreenshot(d->m_hWnd, c.file);
            Command(d, IDCANCEL);
        });
        EXPECT_EQ(m_ids, std::vector<UINT>{c.id});
    }
}

// Frame 12 has no key of its own, so the dialog is shown between keys; Cancel closes it without
// writing.
TEST_F(GraphicsKeys, ScreenshotAndLayout)
{
    CProgramData* p = SequencePlacement(1);
    Run(p, 12, [](CDialog* d) {
        char caption[128] = {};
        ::GetWindowText(d->m_hWnd, caption, sizeof caption);
        EXPECT_EQ(std::string(caption), "連続画像 キー 編集");
        ExpectNoOverlaps(d->m_hWnd);
        SaveScreenshot(d->m_hWnd, "key-sequence.png");
        Command(d, IDCANCEL);
    });
}


TEST_F(KeyDialogs, EnterInTheFrameFieldGoesToTheTypedFrame)
{
    CProgramData* p = Place(PictureMaterial(80, 60), kPictureScript);
    Run(p, 20, [this](CDialog* d) {
        HWND frame = ::GetDlgItem(d->m_hWnd, IDC_KEY_FRAME);
        ::SetFocus(frame);
        vel::ProcessPendingEvents();
        // An edit still pending when the frame changes; the move has to carry it into the key at
        // 20.
        SetItem(d, IDC_KEY_X, "70");
        SetItem(d, IDC_KEY_FRAME, "4");
        vel::PressKeyForTest(frame, VK_RETURN);
        vel::ProcessPendingEvents();
        // The key left behind got the new position; the dialog shows frame 5.
        EXPECT_EQ(ItemText(d, IDC_KEY_FRAME), "4");
        EXPECT_EQ(ItemText(d, IDC_KEY_X), "10");
        EXPECT_EQ(ItemText(d, IDC_KEY_TIME), "0.20秒");
        // Enter elsewhere does nothing.
        ::SetFocus(::GetDlgItem(d->m_hWnd, IDC_KEY_Y));
        vel::ProcessPendingEvents();
        // The number is typed but Enter goes to another field, so no move follows: x stays at 10
        // and the dialog remains open.
        SetItem(d, IDC_KEY_FRAME, "30");
        vel::PressKeyForTest(::GetDlgItem(d->m_hWnd, IDC_KEY_Y), VK_RETURN);
        vel::ProcessPendingEvents();
        EXPECT_TRUE(::IsWindowVisible(d->m_hWnd));
        EXPECT_EQ(ItemText(d, IDC_KEY_X), "10");
        Command(d, IDCANCEL);
    });
    EXPECT_EQ(Line(p, 20), "key(20,show,move(70.000,60.000),mftion(2.000,2.000))\r\n");
    EXPECT_EQ(m_undo.m_nSnapshots, 1);
    // The frame left behind already had a key, so there was nothing to ask about.
    EXPECT_TRUE(m_boxes.Shown().empty());
}


// The view passed to Run must follow every move. From 6 the next key is 20, the next wraps to 5,
// and the previous one wraps back to 20. All stops are existing keys and nothing is edited, so no
// question appears and no snapshot is taken, not even by the final OK.
TEST_F(KeyDialogs, MovesTheTimelinesCurrentFrame)
{
    CProgramData* p = Place(PictureMaterial(80, 60), kPictureScript);
    CFrameView* view = MakeView(600, 200);
    view->SetCurrentFrame(6, 1, 0);
    std::vector<int> frames;
    Run(
        p, 6,
        [&](CDialog* d) {
            Command(d, ID_KEY_NEXT);
            frames.push_back(view->GetCurrentFrame());
            Command(d, ID_KEY_NEXT);
            frames.push_back(view->GetCurrentFrame());
            Command(d, ID_KEY_PREVIOUS);
            frames.push_back(view->GetCurrentFrame());
            EXPECT_EQ(ItemText(d, IDC_KEY_FRAME), "19");
            Command(d, IDOK);
        },
        view);
    EXPECT_EQ(frames, (std::vector<int>{20, 5, 20}));
    EXPECT_TRUE(m_boxes.Shown().empty());
    EXPECT_EQ(m_undo.m_nSnapshots, 0);
}


TEST_F(KeyDialogs, EachMediumGetsItsDialogInTheTimelinesOrder)
{
    // A placement borrowing a picture and a sound: the picture's dialog
    // first, then the sound's.
    CProgramData* p = Place(PictureMaterial(80, 60), kPictureScript);
    // Only the pointer is borrowed; the sound still belongs to its own material.
    p->m_pSound = Material(2)->m_pSound;
    ASSERT_NE(p->m_pSound, nullptr);
    Run(p, 20, [](CDialog* d) { Command(d, IDCANCEL); });
    EXPECT_EQ(m_ids, (std::vector<UINT>{IDD_BMP_KEY, IDD_WAVE_KEY}));
    // Given back before the clean-up, so the placement does not go away holding a sound that is
    // not its own.
    p->m_pSound = nullptr;
}

} // namespace
