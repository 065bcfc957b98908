// The dictionary reader over any file content, read the way a template file
// is: through the file stream, its first line taken as the header, lines
// skipped up to the one holding "<dict>", then the dictionary. The header's
// text is not checked, so every input reaches the reader. The tree is then
// walked, written out, read back and written again: both texts must match.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/LDataStream.h"
#include "foundation/LDictionary.h"
#include "tests/fuzz/fuzz_util.h"

namespace {

const fuzz::ScratchDir& Dir()
{
    static const fuzz::ScratchDir dir;
    return dir;
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_dictionary: %s\n", what);
    std::abort();
}

// Consumes lines up to and including the first one that holds "<dict>".
bool FindStart(LDataStream& stream)
{
    LVariString line;
    while (stream.ReadLine(line))
        if (std::strstr(line.GetText(), "<dict>"))
            return true;
    return false;
}

// Every node once, without recursion; the counts must agree with the links.
void Walk(LDataTree* top)
{
    std::vector<LDataTree*> pending{top};
    while (!pending.empty()) {
        LDataTree* node = pending.back();
        pending.pop_back();
        (void)std::strlen(node->GetName());
        if (auto* element = dynamic_cast<LDictElement*>(node)) {
            (void)element->GetNumber();
            (void)std::strlen(element->GetValue());
        }
        LONG count = 0;
        for (LDataTree* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
            if (child->GetParent() != node)
                Fail("a child names another parent");
            pending.push_back(child);
            ++count;
        }
        if (count != node->GetChildCount())
            Fail("child count disagrees with the children");
        if (node->GetChild(count) || node->GetChildName(count) || node->GetChild(-1))
            Fail("a child beyond the end");
        if (LDataTree* first = node->GetFirstChild()) {
            if (node->GetChild(0) != first || node->FindChild(first->GetName()) != first)
                Fail("the first child is not found first");
            (void)node->GetChildItem(0);
        }
    }
}

std::string WriteText(LDictionary& dict)
{
    LVariData out;
    LDataStreamVariData stream(out);
    dict.Write(stream, "");
    return std::string(reinterpret_cast<const char*>(out.GetData()), static_cast<size_t>(out.GetLength()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = Dir().File("input.ostreltpl");
    fuzz::WriteFile(path, data, size);

    LDictionary dict;
    {
        LDataStreamFile file(path.c_str());
        if (file.Open()) {
            LVariString header;
            file.ReadLine(header);
            if (FindStart(file))
                dict.Read(file);
        }
    }
    ::unlink(path.c_str());

    Walk(&dict);

    const std::string first = WriteText(dict);
    LVariData copy;
    copy.AppendBytes(first.data(), static_cast<ULONG>(first.size()));
    LDataStreamVariData in(copy);
    LDictionary again;
    if (!FindStart(in))
        Fail("written text has no start line");
    again.Read(in);
    if (WriteText(again) != first)
        Fail("written text does not read back to the same tree");
    return 0;
}
