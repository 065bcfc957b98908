// Shared by the receive-path fuzz targets: the program's model put back to a
// saved state after each input, much faster than a reset to the defaults.
// The areas are plain scalars and arrays of them that the program refuses to
// copy as a whole; their bytes are saved and put back instead (the targets
// are single-threaded).
#pragma once

#include <cstring>
#include <vector>

#include "recorder/RcdrPrmModel.h"

namespace fuzz {

class ModelSnapshot {
public:
    // The model as it is now.
    ModelSnapshot()
    {
        ForEach([this](void* area, std::size_t size) {
            const auto* p = static_cast<const unsigned char*>(area);
            m_bytes.insert(m_bytes.end(), p, p + size);
        });
    }

    void Restore() const
    {
        std::size_t at = 0;
        ForEach([&](void* area, std::size_t size) {
            std::memcpy(area, m_bytes.data() + at, size);
            at += size;
        });
    }

private:
    template <class F>
    static void ForEach(F&& f)
    {
        f(static_cast<void*>(&RcdrPrjListArea0), sizeof RcdrPrjListArea0);
        f(static_cast<void*>(&RcdrPrjListArea1), sizeof RcdrPrjListArea1);
        f(static_cast<void*>(&RcdrPrjArea), sizeof RcdrPrjArea);
        f(static_cast<void*>(&RcdrSongListArea), sizeof RcdrSongListArea);
        f(static_cast<void*>(&RcdrSongArea), sizeof RcdrSongArea);
        f(static_cast<void*>(&RcdrSysArea), sizeof RcdrSysArea);
        f(static_cast<void*>(&RcdrSysTempArea), sizeof RcdrSysTempArea);
    }

    std::vector<unsigned char> m_bytes;
};

}  // namespace fuzz
