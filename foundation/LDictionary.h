// Tree of named string and integer values and its line-oriented text format.
#pragma once

#include "foundation/LDataStream.h"
#include "foundation/LObjLinker.h"
#include "foundation/LVariData.h"

class LDictionary;

// The string used for escaping and unescaping.
class LDictString : public LVariString {
public:
    using LVariString::LVariString;
    using LVariString::operator=;
};

// A node of the tree; owns its children.
class LDataTree : public LObjLinker<LDataTree> {
public:
    LDataTree() = default;
    explicit LDataTree(LPCSTR name) : m_name(name) {}
    LDataTree(const LDataTree&) = delete;
    LDataTree& operator=(const LDataTree&) = delete;
    // Leaves the parent and deletes every child.
    ~LDataTree() override;

    virtual bool Load(LDataStream& stream);
    virtual LPCSTR GetName() const { return m_name.GetText(); }
    virtual LONG GetChildCount() const { return m_childCount; }
    virtual LPCSTR GetChildName(LONG index) const;
    virtual void* GetItem() { return nullptr; }
    virtual void* GetChildItem(LONG index);
    virtual LONG GetValueOr(LONG value) const { return value; }
    virtual LPCSTR GetTextOr(LPCSTR text) const { return text; }

    LDataTree* GetChild(LONG index) const;
    // First child with exactly this name (case-sensitive).
    LDataTree* FindChild(LPCSTR name) const;
    // Moves the node to the end of the parent's children.
    void AttachTo(LDictionary* parent);

    LDictionary* GetParent() const { return m_parent; }
    LDataTree* GetFirstChild() const { return FromNode(m_children.GetHead()); }
    LDataTree* GetNextSibling() { return FromNode(GetNext()); }

protected:
    LDictionary* m_parent = nullptr;
    LVariString m_name;
    LObjLinkerAnchor m_children;
    LONG m_childCount = 0;

private:
    void Detach();
};

// A leaf: a string or an integer value kept as text.
class LDictElement : public LDataTree {
public:
    LDictElement() = default;
    LDictElement(LPCSTR name, LPCSTR text);
    LDictElement(LPCSTR name, LONG value);

    virtual void Write(LDataStream& stream, LPCSTR indent);

    LPCSTR GetValue() const { return m_value.GetText(); }
    bool IsString() const { return m_isString; }
    // The value read as a number (saturating, 0 for no digits).
    LONG GetNumber() const { return LStrToLong(m_value.GetText()); }

protected:
    explicit LDictElement(LPCSTR name) : LDataTree(name) {}

    LVariString m_value;
    bool m_isString = true;
};

// A dictionary of elements and nested dictionaries, with the reader's state.
class LDictionary : public LDictElement {
public:
    // Deeper dictionaries are skipped when read.
    static constexpr int MaxDepth = 32;

    LDictionary() = default;
    explicit LDictionary(LPCSTR name) : LDictElement(name) {}

    void Write(LDataStream& stream, LPCSTR indent) override;
    // Reads the lines after this dictionary's "<dict>" up to its "</dict>".
    virtual void Read(LDataStream& stream);
    virtual LDictionary* NewDictionary(LPCSTR name);
    virtual LDictElement* NewElement(LPCSTR name, LPCSTR tag, LPCSTR text);

    // Nesting level below the dictionary that reading started from.
    int GetDepth() const { return m_depth; }

protected:
    bool ParseTagLine(LPCSTR line, LDictString& tag, LDictString& text);
    bool CollectValue(LPCSTR rest);

private:
    enum class LineAction { None, End, OpenChild, Element };
    LineAction TakeLine(LPCSTR line, LDictString& pendingKey, LDictString& tag, LDictString& text);
    static void SkipDictionary(LDataStream& stream);

    LVariString m_openTag;
    LVariString m_collected;
    int m_depth = 0;
};

// One element line: indent, <tag>, escaped text, </tag>, line feed.
void WriteDictLine(LDataStream& stream, LPCSTR indent, LPCSTR tag, LPCSTR text);
