// Translation between parameter identifiers and unit addresses.
//
// Receiving: a CMidiExDataGetter per unit area finds the address-table row of a position and gives its
// identifier, field size and coding. Sending: a CMidiExAdrsGetter per identifier area finds the row of an
// identifier and gives the packed unit address.
#pragma once

#include <cstdint>
#include <memory>

#include "recorder/MidiExAdrsTable.h"
#include "recorder/PrmID.h"

// ---- address to identifier ----

class CMidiExDataGetter {
public:
    explicit CMidiExDataGetter(const _ex_adrs_row* row) : m_pRow(row) {}
    virtual ~CMidiExDataGetter() = default;

    // Copies block, size and element from the row; false when there is no row.
    virtual bool Load();
    // The identifier of the loaded row, 0 when its block is -1 (reserved or continuation byte).
    virtual PrmID GetPrmID() const;
    virtual bool IsValid() const { return m_nBlock != -1; }

    const _ex_adrs_row* GetRow() const { return m_pRow; }
    int GetBlock() const { return m_nBlock; }
    int GetSize() const { return m_nSize; }
    int GetElement() const { return m_nElement; }
    int GetCoding() const { return m_pRow ? m_pRow->coding : 0; }

protected:
    const _ex_adrs_row* m_pRow;
    int m_nBlock = -1;
    int m_nSize = 0;
    int m_nElement = 0;
};

class CMidiExProjectListGetter final : public CMidiExDataGetter {
public:
    explicit CMidiExProjectListGetter(int position);
    PrmID GetPrmID() const override;
};

class CMidiExProjectPrmGetter final : public CMidiExDataGetter {
public:
    explicit CMidiExProjectPrmGetter(int position);
    PrmID GetPrmID() const override;
    int GetPort() const { return m_nPort; }        // -1 outside the network-input table
    int GetChannel() const { return m_nChannel; }  // -1 outside the network-input table

private:
    int m_nPort = -1;
    int m_nChannel = -1;
};

class CMidiExSongListGetter final : public CMidiExDataGetter {
public:
    explicit CMidiExSongListGetter(int position);
    PrmID GetPrmID() const override;
};

class CMidiExSongPrmGetter final : public CMidiExDataGetter {
public:
    explicit CMidiExSongPrmGetter(int position);
    PrmID GetPrmID() const override;
};

class CMidiExTrackPrmGetter final : public CMidiExDataGetter {
public:
    CMidiExTrackPrmGetter(int index, int position);
    PrmID GetPrmID() const override;
    int GetIndex() const { return m_nIndex; }

private:
    int m_nIndex;
};

class CMidiExMarkerPrmGetter final : public CMidiExDataGetter {
public:
    CMidiExMarkerPrmGetter(int index, int position);
    PrmID GetPrmID() const override;
    int GetIndex() const { return m_nIndex; }

private:
    int m_nIndex;
};

class CMidiExSysPrmGetter final : public CMidiExDataGetter {
public:
    explicit CMidiExSysPrmGetter(int position);
    PrmID GetPrmID() const override;
};

class CMidiExSysTempPrmGetter final : public CMidiExDataGetter {
public:
    explicit CMidiExSysTempPrmGetter(int position);
    PrmID GetPrmID() const override;
    int GetPort() const { return m_nPort; }  // -1 outside the port records

private:
    int m_nPort = -1;
};

// The getter of unit area 0-7 for the position (0-16383), or nullptr for any other area.
std::unique_ptr<CMidiExDataGetter> MakeExDataGetter(int index, int area, int position);

// The same without allocating, for the receive loop.
struct _ex_data_field {
    PrmID id;    // 0 for a reserved or continuation byte
    int size;    // bytes from the position to the end of its field
    int coding;
};
// False when the area has no getter or the position has no row.
bool GetExDataField(int index, int area, int position, _ex_data_field* field);

// ---- identifier to address ----

class CMidiExAdrsGetter {
public:
    explicit CMidiExAdrsGetter(std::uint32_t address) : m_nAddress(address) {}
    virtual ~CMidiExAdrsGetter() = default;

    // ORs the row's 14-bit position into the address.
    virtual void MergePosition();

    const _ex_adrs_row* GetRow() const { return m_pRow; }
    int GetRowIndex() const { return m_nRow; }
    std::uint32_t GetAddress() const { return m_nAddress; }
    int GetSize() const { return m_pRow ? m_pRow->size : 0; }
    int GetCoding() const { return m_pRow ? m_pRow->coding : 0; }

protected:
    const _ex_adrs_row* m_pRow = nullptr;
    int m_nRow = -1;
    std::uint32_t m_nAddress;
};

class CMidiExAdrsGetter12 : public CMidiExAdrsGetter {
public:
    using CMidiExAdrsGetter::CMidiExAdrsGetter;

protected:
    // The first row of the table with the block and element; continuation rows never match.
    bool FindRow(const _ex_adrs_table& table, int block, int element);
};

class CMidiExAdrsGetterProjectList final : public CMidiExAdrsGetter12 {
public:
    explicit CMidiExAdrsGetterProjectList(PrmID id);
};

class CMidiExAdrsGetterProjectPrm final : public CMidiExAdrsGetter12 {
public:
    explicit CMidiExAdrsGetterProjectPrm(PrmID id);
    void MergePosition() override;

private:
    int m_nPort = -1;
    int m_nChannel = -1;
};

class CMidiExAdrsGetterSongList final : public CMidiExAdrsGetter12 {
public:
    explicit CMidiExAdrsGetterSongList(PrmID id);
};

class CMidiExAdrsGetterSongPrm final : public CMidiExAdrsGetter12 {
public:
    explicit CMidiExAdrsGetterSongPrm(PrmID id);
};

class CMidiExAdrsGetterTrackPrm final : public CMidiExAdrsGetter12 {
public:
    explicit CMidiExAdrsGetterTrackPrm(PrmID id);
};

class CMidiExAdrsGetterMarkerPrm final : public CMidiExAdrsGetter12 {
public:
    explicit CMidiExAdrsGetterMarkerPrm(PrmID id);
};

class CMidiExAdrsGetterSysPrm final : public CMidiExAdrsGetter12 {
public:
    explicit CMidiExAdrsGetterSysPrm(PrmID id);
};

class CMidiExAdrsGetterSysTempPrm final : public CMidiExAdrsGetter12 {
public:
    explicit CMidiExAdrsGetterSysTempPrm(PrmID id);
    void MergePosition() override;

private:
    int m_nPort = -1;
};

// The getter for the identifier's area, or nullptr outside 0x04000000-0x27FFFFFF or in area 6.
std::unique_ptr<CMidiExAdrsGetter> MakeExAdrsGetter(PrmID id);

// Packed address, coding and field size of the identifier. Size 0 when it has no field; the address then
// holds only what the getter preset (area and index) and the coding is 0. Does not allocate.
int GetPrmExAddress(PrmID id, std::uint32_t* address, int* coding);
