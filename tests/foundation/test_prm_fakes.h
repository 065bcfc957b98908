// Fakes shared by the parameter-framework tests.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/LPaneBase.h"
#include "foundation/LPrmListener.h"
#include "foundation/LPrmRW.h"

namespace prmtest {

using Log = std::vector<std::string>;

// A pane that only records its redraws.
class RecordingPane : public LPaneBase {
public:
    RecordingPane(Log& log, std::string name) : m_log(&log), m_name(std::move(name)) {}
    void Redraw() override
    {
        ++redraws;
        m_log->push_back("redraw " + m_name);
    }
    int redraws = 0;

private:
    Log* m_log;
    std::string m_name;
};

// A small parameter model: each entry has value, range and default. A store
// marks the notifier, as the recorder's read/write objects do.
class ModelRW : public LPrmRW {
public:
    struct Entry {
        int value = 0;
        int min = 0;
        int max = 127;
        int def = 0;
    };

    void Add(PrmID id, int value, int min = 0, int max = 127, int def = 0)
    {
        m_entries[id] = Entry{value, min, max, def};
    }
    Entry& At(PrmID id) { return m_entries.at(id); }
    // Stores directly and marks, like a value received from the unit.
    void Receive(PrmID id, int value)
    {
        m_entries.at(id).value = value;
        if (notifier)
            notifier->Notify(PrmKeyOf(id));
    }

    bool Resolve(PrmID id, _prm_access* access) override
    {
        auto it = m_entries.find(id);
        if (it == m_entries.end())
            return false;
        access->storage = &it->second;
        return true;
    }
    int ReadValue(_prm_access* a) override { return E(a).value; }
    int ReadDefault(_prm_access* a) override { return E(a).def; }
    bool WriteValue(_prm_access* a, int v) override
    {
        E(a).value = v;
        return true;
    }
    void ReadRange(_prm_access* a, int& lo, int& hi) override
    {
        lo = E(a).min;
        hi = E(a).max;
    }
    void OnWritten(_prm_access* a, int) override
    {
        if (notifier)
            notifier->Notify(PrmKeyOf(a->id));
    }

    LPrmNotifier* notifier = nullptr;

private:
    static Entry& E(_prm_access* a) { return *static_cast<Entry*>(a->storage); }
    std::map<PrmID, Entry> m_entries;
};

// A listener bound to a model and a notifier that records what it is told.
class TestListener : public LPrmListener {
public:
    TestListener(ModelRW& rw, LPrmNotifier* notifier, Log& log, std::string name)
        : m_rw(&rw), m_notifier(notifier), m_log(&log), m_name(std::move(name))
    {
    }
    ~TestListener() override
    {
        if (onDestroy)
            onDestroy();
    }

    LPrmRW* GetPrmRW() override { return m_rw; }
    LPrmNotifier* GetNotifier() override { return m_notifier; }
    LPrmOfst* GetDefaultOfst() override { return defaultOfst; }

    bool OnNotify() override
    {
        ++notifies;
        return LPrmListener::OnNotify();
    }
    void OnPrmChanged() override
    {
        m_log->push_back("changed " + m_name);
        if (onChanged)
            onChanged();
        LPrmListener::OnPrmChanged();
    }
    void OnChildChanged(LPrmListener* child) override
    {
        m_log->push_back("child " + m_name);
        LPrmListener::OnChildChanged(child);
    }

    void SetNotifierForTest(LPrmNotifier* n) { m_notifier = n; }

    int notifies = 0;
    LPrmOfst* defaultOfst = nullptr;
    std::function<void()> onChanged;
    std::function<void()> onDestroy;

private:
    ModelRW* m_rw;
    LPrmNotifier* m_notifier;
    Log* m_log;
    std::string m_name;
};

// Installs a variable notifier for the length of a test.
class VarNotifierScope {
public:
    explicit VarNotifierScope(LPrmNotifier* n) : m_old(GetCurPrmVarNotifier()) { SetCurPrmVarNotifier(n); }
    ~VarNotifierScope() { SetCurPrmVarNotifier(m_old); }

private:
    LPrmNotifier* m_old;
};

} // namespace prmtest
