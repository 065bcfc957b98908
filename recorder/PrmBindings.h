// The user interface's bindings to the recorder model: listeners that read
// and write through the transmitting read/write object and are told of
// changes by the recorder-parameter notifier. UI thread only.
#pragma once

#include "foundation/LDataStream.h"
#include "foundation/LPaneBase.h"
#include "foundation/LPrmListener.h"
#include "foundation/LValueCtrl.h"
#include "foundation/LVariString.h"
#include "platform/windef.h"
#include "recorder/PrmID.h"

class CWnd;

class CPrmListener : public LPrmListener {
public:
    CPrmListener() = default;
    explicit CPrmListener(LPaneBase* pane) : LPrmListener(pane) {}
    explicit CPrmListener(LPrmListener* parent) : LPrmListener(parent) {}
    // Bound to the parameter (following the offset source, if any), in the
    // notifier's bucket, with the current value cached.
    CPrmListener(PrmID id, LPrmOfst* ofst);

    LPrmRW* GetPrmRW() override;
    LPrmNotifier* GetNotifier() override;
};

// A name stored one character per parameter. Told after any change (it sits
// in the notifier's wildcard bucket).
class CPrmListenerName : public CPrmListener {
public:
    static constexpr int MAX_NAME_LENGTH = 32;

    explicit CPrmListenerName(PrmID id, LPrmOfst* ofst = nullptr);

    void AttachNotifier(LPrmNotifier* notifier) override;
    // Reads every character; true when one changed.
    bool Refresh() override;

    // Writes a whole name: cut to the length, padded with blanks, characters
    // outside the parameter's range made blanks. Never rejects a name.
    void SetName(LPCSTR text);

    // Number of characters (at most MAX_NAME_LENGTH) and the identifier
    // distance between two of them.
    void SetNameFormat(int length, int step);
    int GetNameLength() const { return m_length; }
    int GetNameStep() const { return m_step; }
    // The characters last read, NUL-terminated.
    LPCSTR GetName() const { return m_text; }

private:
    LONG m_length = 0;
    LONG m_step = 0;
    char m_text[MAX_NAME_LENGTH + 1] = {};
};

class CPrmListenerProjName : public CPrmListenerName {
public:
    explicit CPrmListenerProjName(PrmID id = PRMID_PRJ_NAME, LPrmOfst* ofst = nullptr);
};

class CPrmListenerTrkName : public CPrmListenerName {
public:
    explicit CPrmListenerTrkName(PrmID id, LPrmOfst* ofst = nullptr);
};

// Name listeners that read and write through a given read/write object.
class CPrmListenerProjNameX : public CPrmListenerName {
public:
    explicit CPrmListenerProjNameX(LPrmRW* rw, PrmID id = PRMID_PRJ_NAME, LPrmOfst* ofst = nullptr);
    LPrmRW* GetPrmRW() override { return m_rw; }

private:
    LPrmRW* m_rw;
};

class CPrmListenerSongNameX : public CPrmListenerName {
public:
    explicit CPrmListenerSongNameX(LPrmRW* rw, PrmID id = PRMID_SONG_NAME, LPrmOfst* ofst = nullptr);
    LPrmRW* GetPrmRW() override { return m_rw; }

private:
    LPrmRW* m_rw;
};

class CPrmListenerTrkNameX : public CPrmListenerName {
public:
    CPrmListenerTrkNameX(LPrmRW* rw, PrmID id, LPrmOfst* ofst = nullptr);
    LPrmRW* GetPrmRW() override { return m_rw; }

private:
    LPrmRW* m_rw;
};

// A text that knows which characters its name parameter accepts.
class CVariStringPrmName : public LVariString {
public:
    explicit CVariStringPrmName(PrmID id, LPrmOfst* ofst = nullptr);
    using LVariString::operator=;

    // Characters outside the parameter's range become blanks, trailing white
    // space is cut; true when nothing had to be replaced.
    bool FixChars();
    // FixChars, and when something was replaced the "Unsupported character
    // exists." box over the window; the fixed text stays either way.
    bool CheckChars(CWnd* owner);

    PrmID GetPrmID() const { return PrmIDOf(m_prm.GetKey()); }

private:
    _prm_ref m_prm;
};

// The edit flag, read as 0 unless a project is loaded.
class CPrmListenerEditFlag : public CPrmListener {
public:
    CPrmListenerEditFlag();
    explicit CPrmListenerEditFlag(LPaneBase* pane);

    int GetValue() override;
    void OnChildChanged(LPrmListener* child) override;

    // Binds the flag and the two project-list counters.
    void SetPrms();

private:
    CPrmListener m_prjCount;
    CPrmListener m_prjCurrent;
};

// The value control bound to one parameter, for dials, sliders and buttons.
class CValueCtrlPrm : public LValueCtrl {
public:
    CValueCtrlPrm();
    // From a pane script: the identifier, 4 bytes little-endian.
    explicit CValueCtrlPrm(LDataStream& stream);
    explicit CValueCtrlPrm(PrmID id);

    // The factory that pane scripts name.
    static LValueCtrl* Create(LDataStream& stream) { return new CValueCtrlPrm(stream); }

    void SetOwner(LValueCtrlListener* owner) override;
    int GetValue(int index) override;
    void SetValue(int value) override;
    void GetRange(int& minimum, int& maximum) override;

    CPrmListener& GetPrmListener() { return m_prm; }
    PrmID GetPrmID() const { return m_prm.GetPrmID(); }

protected:
    // A child of the listener part changed (subclasses that follow a patch).
    virtual void OnPrmChildChanged(LPrmListener* child);

private:
    class PrmPart : public CPrmListener {
    public:
        explicit PrmPart(CValueCtrlPrm& ctrl) : m_ctrl(ctrl) {}
        void OnChildChanged(LPrmListener* child) override { m_ctrl.OnPrmChildChanged(child); }
        void BaseChildChanged(LPrmListener* child) { CPrmListener::OnChildChanged(child); }

    private:
        CValueCtrlPrm& m_ctrl;
    };

    PrmPart m_prm;
};
