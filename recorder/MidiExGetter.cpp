/*
 * Translates both ways between unit addresses and parameter identifiers, using the same address
 * tables for both directions. On the receive side, constructing a getter only picks a row. Load()
 * must then copy the row's values before GetPrmID() can pack them into an identifier. On the send
 * side the constructor does all the work: it presets area and index, searches the table and ORs
 * the position into the address. The free functions at the end of each half choose the getter by
 * area and either return a heap copy or read the result from a stack object.
 */
#include "recorder/MidiExGetter.h"

#include <type_traits>

#include "recorder/MidiExValue.h"

namespace {

// Out-of-range positions, negative ones included, become a null row, which Load() later reports as
// false.
const _ex_adrs_row* RowAt(const _ex_adrs_table& t, int row)
{
    return (row >= 0 && row < t.count) ? &t.rows[row] : nullptr;
}

// Converting before the shift keeps the identifier arithmetic unsigned. A block of -1 would turn
// into all ones and flood the other bits, so the GetPrmID() overrides test IsValid() first.
constexpr std::uint32_t U(int v) { return static_cast<std::uint32_t>(v); }

}  // namespace

// ---- address to identifier ----

bool CMidiExDataGetter::Load()
{
    // On failure the members keep their initial values, so the block stays -1 and IsValid() stays
    // false.
    if (!m_pRow)
        return false;
    m_nBlock = m_pRow->block;
    m_nSize = m_pRow->size;
    m_nElement = m_pRow->element;
    return true;
}

PrmID CMidiExDataGetter::GetPrmID() const
{
    return 0;
}

CMidiExProjectListGetter::CMidiExProjectListGetter(int position)
    : CMidiExDataGetter(RowAt(ExAdrsPrjList, position))
{
}

PrmID CMidiExProjectListGetter::GetPrmID() const
{
    if (!IsValid())
        return 0;
    // The area tag starts at bit 26, the block at bit 20 and the element at bit 0. Position 18 has
    // block 1, element 1 and gives 0x04100001.
    return static_cast<PrmID>(0x04000000u | U(m_nBlock) << 20 | U(m_nElement));
}

namespace {

// Positions 64 to 127 lie between the two tables and have no row.
const _ex_adrs_row* PrjRow(int position)
{
    if (position < ExAdrsPrj.count)
        return RowAt(ExAdrsPrj, position);
    // The base, the port step and the channel step are all multiples of 4, so the remainder alone
    // gives the row within a channel.
    if (position >= EX_NETIN_BASE && position < EX_NETIN_END)
        return RowAt(ExAdrsNetIn, position % 4);
    return nullptr;
}

}  // namespace

CMidiExProjectPrmGetter::CMidiExProjectPrmGetter(int position) : CMidiExDataGetter(PrjRow(position))
{
    if (position >= EX_NETIN_BASE && position < EX_NETIN_END) {
        // A port spans 320 / 4 = 80 channels. Position 773 gives (773 - 128) / 4 = 161, which is
        // port 2, channel 1, and 773 % 4 selects row 1.
        const int d = (position - EX_NETIN_BASE) / EX_NETIN_CHANNEL_STEP;
        m_nPort = d / 80;
        m_nChannel = d % 80;
    }
}

PrmID CMidiExProjectPrmGetter::GetPrmID() const
{
    if (!IsValid())
        return 0;
    // The channel takes the place of the element, which is 0 in all network-input rows. Port 2,
    // channel 1, block 15 gives 0x08F08001.
    if (m_nPort >= 0)
        return static_cast<PrmID>(0x08000000u | U(m_nBlock) << 20 | U(m_nPort) << 14 | U(m_nChannel));
    return static_cast<PrmID>(0x08000000u | U(m_nBlock) << 20 | U(m_nElement));
}

CMidiExSongListGetter::CMidiExSongListGetter(int position)
    : CMidiExDataGetter(RowAt(ExAdrsSongList, position))
{
}

PrmID CMidiExSongListGetter::GetPrmID() const
{
    if (!IsValid())
        return 0;
    // Both song-list fields have element 0, so no element is packed.
    return static_cast<PrmID>(0x0C000000u | U(m_nBlock) << 20);
}

CMidiExSongPrmGetter::CMidiExSongPrmGetter(int position) : CMidiExDataGetter(RowAt(ExAdrsSong, position))
{
}

PrmID CMidiExSongPrmGetter::GetPrmID() const
{
    if (!IsValid())
        return 0;
    return static_cast<PrmID>(0x10000000u | U(m_nBlock) << 20 | U(m_nElement));
}

CMidiExTrackPrmGetter::CMidiExTrackPrmGetter(int index, int position)
    : CMidiExDataGetter(RowAt(ExAdrsTrk, position)), m_nIndex(index)
{
}

PrmID CMidiExTrackPrmGetter::GetPrmID() const
{
    if (!IsValid())
        return 0;
    // The index is reduced to six bits so that it cannot spill into the block at bit 20; index 65
    // packs as 1.
    return static_cast<PrmID>(0x14000000u | U(m_nBlock) << 20 | (U(m_nIndex) % 64) << 14 | U(m_nElement));
}

CMidiExMarkerPrmGetter::CMidiExMarkerPrmGetter(int index, int position)
    : CMidiExDataGetter(RowAt(ExAdrsMarker, position)), m_nIndex(index)
{
}

PrmID CMidiExMarkerPrmGetter::GetPrmID() const
{
    if (!IsValid())
        return 0;
    // The marker index fills bits 7 to 13, one bit wider than a track index and placed lower.
    return static_cast<PrmID>(0x1C000000u | U(m_nBlock) << 20 | (U(m_nIndex) % 128) << 7 | U(m_nElement));
}

CMidiExSysPrmGetter::CMidiExSysPrmGetter(int position) : CMidiExDataGetter(RowAt(ExAdrsSys, position))
{
}

PrmID CMidiExSysPrmGetter::GetPrmID() const
{
    if (!IsValid())
        return 0;
    // In the system areas the block sits at bit 7 instead of bit 20. Position 40 has block 14,
    // element 8 and gives 0x20000708.
    return static_cast<PrmID>(0x20000000u | U(m_nBlock) << 7 | U(m_nElement));
}

namespace {

// Positions 93 to 127 fall between the parameters and the port records and have no row.
const _ex_adrs_row* SysTempRow(int position)
{
    if (position < ExAdrsSysTemp.count)
        return RowAt(ExAdrsSysTemp, position);
    if (position >= EX_PORT_BASE && position < EX_PORT_END)
        return RowAt(ExAdrsPort, position % EX_PORT_STEP);
    return nullptr;
}

}  // namespace

CMidiExSysTempPrmGetter::CMidiExSysTempPrmGetter(int position) : CMidiExDataGetter(SysTempRow(position))
{
    if (position >= EX_PORT_BASE && position < EX_PORT_END)
        m_nPort = (position - EX_PORT_BASE) / EX_PORT_STEP;
}

PrmID CMidiExSysTempPrmGetter::GetPrmID() const
{
    if (!IsValid())
        return 0;
    // Outside the port records m_nPort is -1 and must not be shifted in. Using 0 causes no clash
    // with port 0, because blocks 8 to 11 occur only in the port table.
    const std::uint32_t port = m_nPort >= 0 ? U(m_nPort) : 0;
    return static_cast<PrmID>(0x24000000u | port << 14 | U(m_nBlock) << 7 | U(m_nElement));
}

namespace {

// Builds the getter of the unit area on the stack and hands it to f; false for an area without one.
template <class F>
bool WithExDataGetter(int index, int area, int position, F&& f)
{
    // A true result means only that the area exists; f also runs for a position without a row. The
    // index matters to tracks and markers alone.
    switch (area) {
    case UNIT_AREA_PRJ_LIST: { CMidiExProjectListGetter g(position); f(g); return true; }
    case UNIT_AREA_PRJ: { CMidiExProjectPrmGetter g(position); f(g); return true; }
    case UNIT_AREA_SONG_LIST: { CMidiExSongListGetter g(position); f(g); return true; }
    case UNIT_AREA_SONG: { CMidiExSongPrmGetter g(position); f(g); return true; }
    case UNIT_AREA_TRK: { CMidiExTrackPrmGetter g(index, position); f(g); return true; }
    case UNIT_AREA_MARKER: { CMidiExMarkerPrmGetter g(index, position); f(g); return true; }
    case UNIT_AREA_SYS: { CMidiExSysPrmGetter g(position); f(g); return true; }
    case UNIT_AREA_SYS_TEMP: { CMidiExSysTempPrmGetter g(position); f(g); return true; }
    default: return false;
    }
}

}  // namespace

// The returned getter is not loaded yet: until Load() is called, its block is -1 and GetPrmID()
// gives 0.
std::unique_ptr<CMidiExDataGetter> MakeExDataGetter(int index, int area, int position)
{
    std::unique_ptr<CMidiExDataGetter> result;
    WithExDataGetter(index, area, position, [&](auto& g) {
        // The copy is made with the concrete type, since copying through the base class would
        // slice off the GetPrmID() override.
        result = std::make_unique<std::remove_reference_t<decltype(g)>>(g);
    });
    return result;
}

bool GetExDataField(int index, int area, int position, _ex_data_field* field)
{
    bool found = false;
    WithExDataGetter(index, area, position, [&](CMidiExDataGetter& g) {
        // Without a row, *field is left untouched. A null field is allowed and merely tests
        // whether the position has a row.
        if (!g.Load())
            return;
        found = true;
        if (field)
            *field = {g.GetPrmID(), g.GetSize(), g.GetCoding()};
    });
    return found;
}

// ---- identifier to address ----

void CMidiExAdrsGetter::MergePosition()
{
    if (m_nRow >= 0)
        m_nAddress |= U(m_nRow) & 0x3FFF;
}

// On a miss the row pointer stays null, so GetSize() returns 0; that is how a failed lookup shows.
bool CMidiExAdrsGetter12::FindRow(const _ex_adrs_table& table, int block, int element)
{
    for (int i = 0; i < table.count; ++i) {
        const _ex_adrs_row& r = table.rows[i];
        if (r.block == block && r.element == element) {
            m_pRow = &r;
            m_nRow = i;
            return true;
        }
    }
    return false;
}

CMidiExAdrsGetterProjectList::CMidiExAdrsGetterProjectList(PrmID id)
    : CMidiExAdrsGetter12(PackExAddress(UNIT_AREA_PRJ_LIST, 0, 0, 0))
{
    if (FindRow(ExAdrsPrjList, PrmIdBlock20(id), PrmIdElement(id)))
        MergePosition();
}

CMidiExAdrsGetterProjectPrm::CMidiExAdrsGetterProjectPrm(PrmID id)
    : CMidiExAdrsGetter12(PackExAddress(UNIT_AREA_PRJ, 0, 0, 0))
{
    const int block = PrmIdBlock20(id);
    if (block >= PRJ_PA_GAIN && block <= PRJ_PA_BLOCK17) {
        const int port = PrmIdSub(id);
        const int channel = PrmIdElement(id);
        // Larger values would compute a position beyond the table's end at 1408. Returning here
        // leaves size 0.
        if (port >= 4 || channel >= 80)
            return;
        if (FindRow(ExAdrsNetIn, block, 0)) {
            // Port and channel must be set before MergePosition(), which uses m_nPort to choose
            // its formula.
            m_nPort = port;
            m_nChannel = channel;
            MergePosition();
        }
    } else if (block <= 18) {
        // Block 18 is numbered after the network-input blocks but lies in the plain table, at
        // position 52.
        if (FindRow(ExAdrsPrj, block, PrmIdElement(id)))
            MergePosition();
    }
}

void CMidiExAdrsGetterProjectPrm::MergePosition()
{
    if (m_nPort < 0) {
        CMidiExAdrsGetter::MergePosition();
        return;
    }
    // Reverses the split in CMidiExProjectPrmGetter: port 2, channel 1, row 1 gives 128 + 640 + 4
    // + 1 = 773. The largest result, 1407, fits the 14-bit position.
    m_nAddress |= U(EX_NETIN_BASE + m_nPort * EX_NETIN_PORT_STEP + m_nChannel * EX_NETIN_CHANNEL_STEP + m_nRow);
}

CMidiExAdrsGetterSongList::CMidiExAdrsGetterSongList(PrmID id)
    : CMidiExAdrsGetter12(PackExAddress(UNIT_AREA_SONG_LIST, 0, 0, 0))
{
    if (FindRow(ExAdrsSongList, PrmIdBlock20(id), 0))
        MergePosition();
}

CMidiExAdrsGetterSongPrm::CMidiExAdrsGetterSongPrm(PrmID id)
    : CMidiExAdrsGetter12(PackExAddress(UNIT_AREA_SONG, 0, 0, 0))
{
    if (FindRow(ExAdrsSong, PrmIdBlock20(id), PrmIdElement(id)))
        MergePosition();
}

// The track index enters the address before the lookup, so it remains there even when no row is
// found.
CMidiExAdrsGetterTrackPrm::CMidiExAdrsGetterTrackPrm(PrmID id)
    : CMidiExAdrsGetter12(PackExAddress(UNIT_AREA_TRK, PrmIdSub(id), 0, 0))
{
    if (FindRow(ExAdrsTrk, PrmIdBlock20(id), PrmIdElement(id)))
        MergePosition();
}

CMidiExAdrsGetterMarkerPrm::CMidiExAdrsGetterMarkerPrm(PrmID id)
    : CMidiExAdrsGetter12(PackExAddress(UNIT_AREA_MARKER, PrmIdMarker(id), 0, 0))
{
    if (FindRow(ExAdrsMarker, PrmIdBlock20(id), PrmIdElement(id)))
        MergePosition();
}

CMidiExAdrsGetterSysPrm::CMidiExAdrsGetterSysPrm(PrmID id)
    : CMidiExAdrsGetter12(PackExAddress(UNIT_AREA_SYS, 0, 0, 0))
{
    if (FindRow(ExAdrsSys, PrmIdBlock7(id), PrmIdElement(id)))
        MergePosition();
}

CMidiExAdrsGetterSysTempPrm::CMidiExAdrsGetterSysTempPrm(PrmID id)
    : CMidiExAdrsGetter12(PackExAddress(UNIT_AREA_SYS_TEMP, 0, 0, 0))
{
    const int block = PrmIdBlock7(id);
    // These blocks exist once per port, so the port comes from the identifier and the row from the
    // port table.
    if (block >= 8 && block <= 11) {
        const int port = PrmIdSub(id);
        if (port >= 4)
            return;
        if (FindRow(ExAdrsPort, block, PrmIdElement(id))) {
            m_nPort = port;
            MergePosition();
        }
    } else if (block <= 30) {
        // Block 29 passes the range test but has no row, so the search fails and the size stays 0.
        if (FindRow(ExAdrsSysTemp, block, PrmIdElement(id)))
            MergePosition();
    }
}

void CMidiExAdrsGetterSysTempPrm::MergePosition()
{
    if (m_nPort < 0) {
        CMidiExAdrsGetter::MergePosition();
        return;
    }
    // Port 1, row 19 gives 128 + 32 + 19 = 179, the position that CMidiExSysTempPrmGetter splits
    // back into the same pair.
    m_nAddress |= U(EX_PORT_BASE + m_nPort * EX_PORT_STEP + m_nRow);
}

namespace {

bool HasAdrsGetter(PrmID id)
{
    const std::uint32_t u = PrmIdBits(id);
    return u >= 0x04000000u && u <= 0x27FFFFFFu && PrmIdArea(id) != 6;
}

template <class F>
bool WithExAdrsGetter(PrmID id, F&& f)
{
    if (!HasAdrsGetter(id))
        return false;
    switch (PrmIdArea(id)) {
    case PrmArea_ProjectList: { CMidiExAdrsGetterProjectList g(id); f(g); return true; }
    case PrmArea_ProjectPrm: { CMidiExAdrsGetterProjectPrm g(id); f(g); return true; }
    case PrmArea_SongList: { CMidiExAdrsGetterSongList g(id); f(g); return true; }
    case PrmArea_SongPrm: { CMidiExAdrsGetterSongPrm g(id); f(g); return true; }
    case PrmArea_TrackPrm: { CMidiExAdrsGetterTrackPrm g(id); f(g); return true; }
    case PrmArea_MarkerPrm: { CMidiExAdrsGetterMarkerPrm g(id); f(g); return true; }
    case PrmArea_SysPrm: { CMidiExAdrsGetterSysPrm g(id); f(g); return true; }
    case PrmArea_SysTempPrm: { CMidiExAdrsGetterSysTempPrm g(id); f(g); return true; }
    default: return false;
    }
}

}  // namespace

// Unlike the receive-side getters, the returned object is complete, because its constructor has
// already done the lookup.
std::unique_ptr<CMidiExAdrsGetter> MakeExAdrsGetter(PrmID id)
{
    std::unique_ptr<CMidiExAdrsGetter> result;
    WithExAdrsGetter(id, [&](auto& g) { result = std::make_unique<std::remove_reference_t<decltype(g)>>(g); });
    return result;
}

int GetPrmExAddress(PrmID id, std::uint32_t* address, int* coding)
{
    // These defaults are what the caller receives when the identifier has no getter. Either output
    // pointer may be null.
    std::uint32_t a = 0;
    int c = 0;
    int size = 0;
    WithExAdrsGetter(id, [&](CMidiExAdrsGetter& g) {
        a = g.GetAddress();
        c = g.GetCoding();
        size = g.GetSize();
    });
    if (address)
        *address = a;
    if (coding)
        *coding = c;
    return size;
}
