// Build helper: converts a UTF-8 resource script to code page 932 for the
// resource compiler. A double-byte character whose trail byte is 0x5C ('\')
// would read as an escape to the compiler, so such a trail byte is written
// as "\\", which the compiler turns back into the one byte.
//   RcToCp932 input.rc output.rc
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s input.rc output.rc\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);

    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::fprintf(stderr, "%s: no CP932 converter\n", argv[0]);
        return 1;
    }
    std::string converted(text.size() * 2 + 16, '\0');
    char* src = &text[0];
    size_t srcLeft = text.size();
    char* dst = &converted[0];
    size_t dstLeft = converted.size();
    if (!text.empty() && iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) {
        size_t done = text.size() - srcLeft;
        int line = 1;
        for (size_t i = 0; i < done; ++i)
            if (text[i] == '\n') ++line;
        std::fprintf(stderr, "%s:%d: text that code page 932 cannot hold (%s)\n", argv[1], line, std::strerror(errno));
        iconv_close(cd);
        return 1;
    }
    iconv_close(cd);
    converted.resize(converted.size() - dstLeft);

    std::string out;
    out.reserve(converted.size() + converted.size() / 8);
    for (size_t i = 0; i < converted.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(converted[i]);
        bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        out.push_back(converted[i]);
        if (lead && i + 1 < converted.size()) {
            out.push_back(converted[++i]);
            if (converted[i] == '\\') {
                out.push_back('\\');
                // A backslash ending a line would join the next line to a comment.
                if (i + 1 < converted.size() && (converted[i + 1] == '\n' || converted[i + 1] == '\r'))
                    out.push_back(' ');
            }
        }
    }
    std::ofstream o(argv[2], std::ios::binary | std::ios::trunc);
    o.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!o) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
