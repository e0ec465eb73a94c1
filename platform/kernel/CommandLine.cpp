#include "platform/kernel/CommandLine.h"

#include "platform/core/CString.h"
#include "platform/core/Cp932.h"

#include <fstream>
#include <iterator>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A first byte of a double-byte character that has its second byte. A
// first byte before anything else (a blank, a quote, the end) stands alone,
// so broken text never swallows the quote or blank after it.
bool IsLead(const char* p)
{
    BYTE second = static_cast<BYTE>(p[1]);
    return IsDBCSLeadByte(static_cast<BYTE>(p[0])) && second >= 0x40 && second != 0x7F && second <= 0xFC;
}

// One UTF-8 argument of the host in code page 932; characters it cannot
// hold become '?', as the platform's narrow command line shows them.
std::string ToCp932(const std::string& utf8)
{
    std::string out;
    if (vel::Utf8ToCp932(utf8, out))
        return out;
    out.clear();
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        std::string one;
        if (i + n <= utf8.size() && vel::Utf8ToCp932(utf8.substr(i, n), one) && !one.empty())
            out += one;
        else
            out += '?';
        i += n;
    }
    return out;
}

struct Args {
    std::string line;
    std::vector<std::string> texts;
    std::vector<char*> pointers;
};

Args& TheArgs()
{
    static Args* args = [] {
        auto* a = new Args;
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> parts;
        size_t start = 0;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\0') {
                parts.push_back(ToCp932(raw.substr(start, i - start)));
                start = i + 1;
            }
        }
        // The arguments are the process's own: a program path may hold a
        // quote, which no joined command line can carry back.
        a->line = vel::JoinCommandLine(parts);
        a->texts = parts;
        for (std::string& t : a->texts)
            a->pointers.push_back(&t[0]);
        a->pointers.push_back(nullptr);
        return a;
    }();
    return *args;
}

} // namespace

LPSTR GetCommandLineA()
{
    return &TheArgs().line[0];
}

namespace vel {

std::vector<std::string> SplitCommandLine(LPCSTR commandLine)
{
    std::vector<std::string> args;
    if (commandLine == nullptr)
        return args;
    const char* p = commandLine;

    // The program name: no backslash or quote rules, only the quotes around it.
    std::string name;
    if (*p == '"') {
        ++p;
        while (*p != '\0' && *p != '"') {
            if (IsLead(p))
                name += *p++;
            name += *p++;
        }
        if (*p == '"')
            ++p;
    } else {
        while (*p != '\0' && !IsBlank(*p)) {
            if (IsLead(p))
                name += *p++;
            name += *p++;
        }
        if (*p != '\0')
            ++p;   // the blank that ends it
    }
    args.push_back(name);

    bool inQuote = false;
    for (;;) {
        while (IsBlank(*p))
            ++p;
        if (*p == '\0')
            break;
        std::string arg;
        for (;;) {
            bool copy = true;
            size_t slashes = 0;
            while (*p == '\\') {
                ++p;
                ++slashes;
            }
            if (*p == '"') {
                if (slashes % 2 == 0) {
                    if (inQuote && p[1] == '"')
                        ++p;   // "" inside quotes: a literal quote, and the quotes end
                    else
                        copy = false;
                    inQuote = !inQuote;
                }
                slashes /= 2;
            }
            arg.append(slashes, '\\');
            if (*p == '\0' || (!inQuote && IsBlank(*p)))
                break;
            if (copy) {
                if (IsLead(p))
                    arg += *p++;
                arg += *p;
            }
            ++p;
        }
        args.push_back(arg);
    }
    return args;
}

std::string JoinCommandLine(const std::vector<std::string>& args)
{
    std::string line;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (i > 0)
            line += ' ';
        bool plain = !a.empty() && a.find_first_of(i == 0 ? " \t" : " \t\"") == std::string::npos;
        if (plain) {
            line += a;
            continue;
        }
        line += '"';
        if (i == 0) {
            line += a;
        } else {
            const char* p = a.c_str();
            bool loneFirstByte = false;   // the last byte written would take a backslash as its second
            while (*p != '\0') {
                size_t slashes = 0;
                while (*p == '\\') {
                    ++p;
                    ++slashes;
                }
                if (*p == '\0') {
                    line.append(slashes * 2, '\\');   // before the closing quote
                } else if (*p == '"' && loneFirstByte) {
                    line += "\"\"\"";   // "" gives the quote and ends the quotes; the third opens them again
                    ++p;
                } else if (*p == '"') {
                    line.append(slashes * 2 + 1, '\\');
                    line += *p++;
                } else {
                    line.append(slashes, '\\');
                    bool pair = IsLead(p);
                    loneFirstByte = !pair && IsDBCSLeadByte(static_cast<BYTE>(*p));
                    if (pair)
                        line += *p++;
                    line += *p++;
                    continue;
                }
                loneFirstByte = false;
            }
        }
        line += '"';
    }
    return line;
}

int CommandLineArgCount()
{
    return static_cast<int>(TheArgs().texts.size());
}

char** CommandLineArgs()
{
    return TheArgs().pointers.data();
}

} // namespace vel
