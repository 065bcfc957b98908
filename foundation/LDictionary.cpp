/*
 * Keeps a tree of named values and turns it into lines of tagged text and back. Writing recurses
 * through the children, with a key line before each value line or nested block. Reading goes line
 * by line: TakeLine classifies a line, ParseTagLine and CollectValue gather a value that may span
 * several lines in m_openTag and m_collected, and Read attaches the outcome under the key seen
 * before it. Attaching hands a node to its parent, whose destructor deletes it.
 */
#include "foundation/LDictionary.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The ampersand goes first, since the other replacements bring in ampersands of their own: with it
// last, a < would turn into &lt; and then into &amp;lt;.
void Escape(LDictString& s)
{
    s.Replace("&", "&amp;");
    s.Replace("<", "&lt;");
    s.Replace(">", "&gt;");
}

// Undoes Escape in reverse order. The literal text &lt; is stored as &amp;lt; and must come back
// as &lt;, but with the ampersand first it would end up as <.
void Unescape(LDictString& s)
{
    s.Replace("&gt;", ">");
    s.Replace("&lt;", "<");
    s.Replace("&amp;", "&");
}

}  // namespace

// ---------------------------------------------------------------------------
// LDataTree

LDataTree::~LDataTree()
{
    Detach();
    // Unlink the whole chain at once, then delete along the old links.
    LObjLinkerNode* p = m_children.GetHead();
    // Once its list pointer is cleared, a child's destructor has nothing to unlink, which saves a
    // pass over the list for each child.
    m_children.RemoveAll();
    m_childCount = 0;
    while (p) {
        // Take the link before the delete destroys the node that holds it.
        LObjLinkerNode* next = p->GetNext();
        LDataTree* child = FromNode(p);
        child->m_parent = nullptr;
        delete child;
        p = next;
    }
}

void LDataTree::Detach()
{
    if (m_parent) {
        LDataTree* parent = m_parent;
        // The count drops only when the node really is in the parent's list, so the two stay in
        // step.
        if (GetList() == &parent->m_children) {
            parent->m_children.Remove(this);
            --parent->m_childCount;
        }
        m_parent = nullptr;
    }
}

bool LDataTree::Load(LDataStream&)
{
    return false;
}

LPCSTR LDataTree::GetChildName(LONG index) const
{
    const LDataTree* child = GetChild(index);
    return child ? child->GetName() : nullptr;
}

void* LDataTree::GetChildItem(LONG index)
{
    LDataTree* child = GetChild(index);
    return child ? child->GetItem() : nullptr;
}

LDataTree* LDataTree::GetChild(LONG index) const
{
    if (index < 0)
        return nullptr;
    // An index past the end leaves p null, and FromNode passes null through.
    LObjLinkerNode* p = m_children.GetHead();
    for (; p && index > 0; --index)
        p = p->GetNext();
    return FromNode(p);
}

LDataTree* LDataTree::FindChild(LPCSTR name) const
{
    if (!name)
        return nullptr;
    for (LObjLinkerNode* p = m_children.GetHead(); p; p = p->GetNext()) {
        LDataTree* child = FromNode(p);
        if (std::strcmp(child->GetName(), name) == 0)
            return child;
    }
    return nullptr;
}

void LDataTree::AttachTo(LDictionary* parent)
{
    // Detach settles the old parent's count; a node still linked after it sits in some other list
    // and leaves that too. With a null parent the node ends up with no owner.
    Detach();
    if (IsLinked())
        GetList()->Remove(this);
    if (!parent)
        return;
    LDataTree* newParent = parent;
    newParent->m_children.AddTail(this);
    ++newParent->m_childCount;
    m_parent = parent;
}

// ---------------------------------------------------------------------------
// LDictElement

LDictElement::LDictElement(LPCSTR name, LPCSTR text) : LDataTree(name), m_value(text), m_isString(true)
{
}

LDictElement::LDictElement(LPCSTR name, LONG value) : LDataTree(name), m_isString(false)
{
    // The number is kept as decimal text, so both kinds share m_value and differ only in the tag
    // written.
    m_value.Format("%ld", static_cast<long>(value));
}

void LDictElement::Write(LDataStream& stream, LPCSTR indent)
{
    WriteDictLine(stream, indent, "key", GetName());
    WriteDictLine(stream, indent, m_isString ? "string" : "integer", m_value.GetText());
}

void WriteDictLine(LDataStream& stream, LPCSTR indent, LPCSTR tag, LPCSTR text)
{
    LDictString escTag(tag);
    LDictString escText(text);
    Escape(escTag);
    Escape(escText);
    LDictString line;
    line.Format("%s<%s>%s</%s>\n", indent, escTag.GetText(), escText.GetText(), escTag.GetText());
    stream.WriteString(line.GetText());
}

// ---------------------------------------------------------------------------
// LDictionary

void LDictionary::Write(LDataStream& stream, LPCSTR indent)
{
    if (*GetName())
        WriteDictLine(stream, indent, "key", GetName());
    stream.WriteString(indent);
    stream.WriteString("<dict>");
    stream.WriteString("\n");
    LDictString childIndent(indent);
    childIndent.Append("\t");
    // Children that are not an LDictElement are left out. Write is virtual, so a nested dictionary
    // recurses here with one more tab.
    for (LObjLinkerNode* p = m_children.GetHead(); p; p = p->GetNext())
        if (auto* element = dynamic_cast<LDictElement*>(FromNode(p)))
            element->Write(stream, childIndent.GetText());
    stream.WriteString(indent);
    stream.WriteString("</dict>");
    stream.WriteString("\n");
}

LDictionary* LDictionary::NewDictionary(LPCSTR name)
{
    return new LDictionary(name);
}

// An unknown tag gives null, and Read then drops the value along with its key.
LDictElement* LDictionary::NewElement(LPCSTR name, LPCSTR tag, LPCSTR text)
{
    if (std::strcmp(tag, "string") == 0)
        return new LDictElement(name, text);
    if (std::strcmp(tag, "integer") == 0)
        return new LDictElement(name, LStrToLong(text));
    return nullptr;
}

bool LDictionary::CollectValue(LPCSTR rest)
{
    LPCSTR close = std::strstr(rest, "</");
    if (!close) {
        // The value goes on over the next line.
        m_collected.Append(rest);
        return false;
    }
    const size_t tagLen = static_cast<size_t>(m_openTag.GetLength());
    // The closing tag must match the opening one in full. The character after it is looked at only
    // once the names agree, so the index stays inside the string: for key it is close[5].
    if (std::strncmp(close + 2, m_openTag.GetText(), tagLen) == 0 && close[2 + tagLen] == '>') {
        m_collected.AppendN(rest, static_cast<LONG>(close - rest));
        return true;
    }
    // Some other tag closes here, so the value is given up and the next line is searched for a new
    // opening tag.
    m_openTag.Assign("");
    return false;
}

// A non-empty m_openTag means an earlier line began a value, and this line continues it from its
// first character. Only the line that completes the value returns true and fills tag and text.
bool LDictionary::ParseTagLine(LPCSTR line, LDictString& tag, LDictString& text)
{
    LPCSTR rest = line;
    if (m_openTag.IsEmpty()) {
        LPCSTR open = std::strchr(line, '<');
        if (!open)
            return false;
        LPCSTR end = std::strchr(open + 1, '>');
        if (!end)
            return false;
        m_openTag.Assign("");
        m_openTag.AppendN(open + 1, static_cast<LONG>(end - open - 1));
        m_collected.Assign("");
        rest = end + 1;
    }
    if (!CollectValue(rest))
        return false;
    // Unescaping waits until now because CollectValue compares the closing tag with the opening
    // one in escaped form.
    tag.AssignFrom(m_openTag);
    text.AssignFrom(m_collected);
    Unescape(tag);
    Unescape(text);
    m_openTag.Assign("");
    return true;
}

LDictionary::LineAction LDictionary::TakeLine(LPCSTR line, LDictString& pendingKey, LDictString& tag,
                                              LDictString& text)
{
    // Tested first, so the dictionary ends here even while a value is still incomplete.
    if (std::strstr(line, "</dict>"))
        return LineAction::End;
    if (!pendingKey.IsEmpty()) {
        if (std::strstr(line, "<dict>"))
            return LineAction::OpenChild;
        return ParseTagLine(line, tag, text) ? LineAction::Element : LineAction::None;
    }
    // With no key pending, only a complete key line has an effect; other values are parsed and
    // dropped.
    if (ParseTagLine(line, tag, text) && tag.Equals("key"))
        pendingKey.AssignFrom(text);
    return LineAction::None;
}

void LDictionary::Read(LDataStream& stream)
{
    m_openTag.Assign("");
    LDictString pendingKey, line, tag, text;
    // The end of the stream also ends the loop, and the children read so far are kept.
    while (stream.ReadLine(line)) {
        switch (TakeLine(line.GetText(), pendingKey, tag, text)) {
        case LineAction::End:
            return;
        case LineAction::OpenChild:
            // Levels 1 to 32 are read. A deeper dictionary must still have its lines consumed, or
            // its closing line would end this one.
            if (m_depth >= MaxDepth) {
                SkipDictionary(stream);
            } else if (std::unique_ptr<LDictionary> child{NewDictionary(pendingKey.GetText())}) {
                child->m_depth = m_depth + 1;
                child->Read(stream);
                // The child is attached only after it has been read; until then the unique_ptr
                // owns it.
                child.release()->AttachTo(this);
            } else {
                SkipDictionary(stream);   // nothing to read it into
            }
            pendingKey.Assign("");
            break;
        case LineAction::Element:
            if (LDictElement* child = NewElement(pendingKey.GetText(), tag.GetText(), text.GetText()))
                child->AttachTo(this);
            pendingKey.Assign("");
            break;
        case LineAction::None:
            break;
        }
    }
}

void LDictionary::SkipDictionary(LDataStream& stream)
{
    // Follows the reader's rules level by level, on the heap instead of the
    // stack, and keeps nothing.
    struct Level {
        // Each level needs its own dictionary for the half-collected value that TakeLine keeps in
        // it.
        LDictionary dict;
        LDictString pendingKey;
    };
    std::vector<std::unique_ptr<Level>> levels;
    // This level stands for the dictionary whose opening line the caller has just taken. The loop
    // stops at its closing line, so Read resumes on the line after.
    levels.push_back(std::make_unique<Level>());
    LDictString line, tag, text;
    while (!levels.empty() && stream.ReadLine(line)) {
        Level& top = *levels.back();
        switch (top.dict.TakeLine(line.GetText(), top.pendingKey, tag, text)) {
        case LineAction::End:
            levels.pop_back();
            break;
        case LineAction::OpenChild:
            top.pendingKey.Assign("");
            levels.push_back(std::make_unique<Level>());
            break;
        case LineAction::Element:
            top.pendingKey.Assign("");
            break;
        case LineAction::None:
            break;
        }
    }
}
