// Feeds arbitrary bytes to the motion path as a material's motion text (the
// first line) followed by a placement's key lines, then evaluates it.
#include "engine/database/CGraphicMove.h"
#include "engine/database/CMotionHost.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
struct Host : CMotionHost {
    void GetScaleAt(int, double& sx, double& sy) override
    {
        sx = 1.5;
        sy = -0.5;
    }
    int GetMediaWidth() override { return 64; }
    int GetMediaHeight() override { return 48; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    // Without a newline the whole input is motion text and eol is npos. The script must then be
    // set empty by hand, because npos + 1 wraps to 0 and substr would repeat the whole input.
    size_t eol = text.find('\n');
    std::string motion = text.substr(0, eol);
    std::string script = eol == std::string::npos ? std::string() : text.substr(eol + 1);

    CUIntArray frames;
    CStringArray lines;
    size_t pos = 0;
    while (pos < script.size()) {
        size_t end = script.find("\r\n", pos);
        // The + 2 keeps the line's own CR LF in the stored text; a last line without one runs to
        // the end of the script.
        std::string line = script.substr(pos, end == std::string::npos ? std::string::npos : end - pos + 2);
        pos = end == std::string::npos ? script.size() : end + 2;
        lines.Add(CString(line.data(), int(line.size())));
        // The frame number starts at the fifth character: "abc 25\r\n" gives 25, while a line of
        // four characters or fewer gives 0.
        frames.Add(UINT(std::atoi(line.size() > 4 ? line.c_str() + 4 : "")));
    }

    Host host;
    CGraphicMove m;
    m.SetMotionText(CString(motion.data(), int(motion.size())));
    m.SetKeys(&frames, &lines);
    SIZE area = {320, 240};
    m.ResetRandomItems(100, &area, &host);
    m.RestartRandom(1);
    for (int f = 0; f <= 120; f += 3)
        m.Evaluate(f, &host);
    for (INT_PTR i = 0; i < frames.GetSize() && i < 64; ++i) {
        // A negative number read by atoi was stored as a large UINT; it turns negative again here
        // and is skipped.
        int f = int(frames[i]);
        if (f >= 0 && f <= 10000)
            m.Evaluate(f, &host);
    }
    m.ResetRandomItems(-1, nullptr, &host);
    m.Evaluate(7, &host);

    CGraphicMove copy(m);
    CString out;
    copy.FormatMotionText(out);
    copy.SetMotionText(out);
    copy.SetKeys(&frames, &lines);
    copy.Evaluate(30, &host);
    return 0;
}
