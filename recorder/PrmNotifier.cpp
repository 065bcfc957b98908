/*
 * Maps parameter keys to listener buckets, the same key always to the same one.
 */
#include "recorder/PrmNotifier.h"

#include <cstdint>

int CPrmNotifier::BucketOf(PrmID id)
{
    const std::uint32_t u = PrmIdBits(id);
    // PRMID_ST_EDIT_FLAG has area 9 and block 28: 37 modulo 32 gives bucket 5.
    const std::uint32_t sum = ((u >> 26) & 0x3F) + ((u >> 20) & 0x3F) + ((u >> 14) & 0x3F) + ((u >> 7) & 0x7F) +
                              (u & 0x7F);
    return static_cast<int>(sum % BUCKET_COUNT);
}

LPrmListenersAnchor* CPrmNotifier::GetAnchor(int index)
{
    return index >= 0 && index < BUCKET_COUNT ? &m_buckets[index] : nullptr;
}

LPrmListenersAnchor* CPrmNotifier::GetAnchorOf(PrmKey key)
{
    return &m_buckets[BucketOf(PrmIDOf(key))];
}
