// The recorder parameters' change notifier: 32 hashed buckets and the
// wildcard bucket. Writes mark buckets on any thread; the UI tick flushes.
#pragma once

#include "foundation/LPeriodical.h"
#include "foundation/LPrmListener.h"
#include "recorder/PrmID.h"

class CPrmNotifier : public LPrmNotifier, public LHMIPeriodical {
public:
    static constexpr int BUCKET_COUNT = 32;

    // The periodical part is never started: the main window's tick flushes
    // this notifier directly.
    CPrmNotifier() { WatchAnchors(); }

    int GetAnchorCount() const override { return BUCKET_COUNT; }
    LPrmListenersAnchor* GetAnchor(int index) override;
    LPrmListenersAnchor* GetAnchorOf(PrmKey key) override;
    void OnPeriodical() override { Flush(); }

    // Sum of the five identifier fields, modulo 32. A key that is no
    // identifier counts as -1.
    static int BucketOf(PrmID id);

private:
    LPrmListenersAnchor m_buckets[BUCKET_COUNT];
};

CPrmNotifier& GetPrmNotifier();
