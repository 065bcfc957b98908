// Shared helpers of the recorder model tests.
#pragma once

#include <memory>
#include <vector>

#include "recorder/PrmID.h"
#include "recorder/RcdrPrmDesc.h"
#include "recorder/RcdrPrmModel.h"

namespace prmtest {

// A private set of the seven areas, zero-filled.
struct Model {
    std::unique_ptr<_prj_list_area> prjList0 = std::make_unique<_prj_list_area>();
    std::unique_ptr<_prj_area> project = std::make_unique<_prj_area>();
    std::unique_ptr<_song_list_area> songList = std::make_unique<_song_list_area>();
    std::unique_ptr<_song_area> song = std::make_unique<_song_area>();
    std::unique_ptr<_sys_area> system = std::make_unique<_sys_area>();
    std::unique_ptr<_prj_list_area> prjList1 = std::make_unique<_prj_list_area>();
    std::unique_ptr<_sys_temp_area> sysTemp = std::make_unique<_sys_temp_area>();

    _rcdr_model_areas Areas() const
    {
        return {prjList0.get(), project.get(), songList.get(), song.get(), system.get(), prjList1.get(),
                sysTemp.get()};
    }
};

struct Element {
    PrmID id;
    _prm_desc desc;
};

template <class Area>
std::vector<Element> ElementsOf()
{
    std::vector<Element> v;
    ForEachIDOf(static_cast<const Area*>(nullptr), [&](PrmID id, const _prm_desc& d) { v.push_back({id, d}); });
    return v;
}

// Every element of every area, as the model's read/write objects see them (both project-list instances).
inline std::vector<Element> AllModelElements()
{
    std::vector<Element> all = ElementsOf<_prj_list_area>();
    for (const Element& e : ElementsOf<_prj_list_area>())
        all.push_back({e.id | 1, e.desc});  // element 1: the second instance
    auto append = [&](std::vector<Element> v) { all.insert(all.end(), v.begin(), v.end()); };
    append(ElementsOf<_prj_area>());
    append(ElementsOf<_song_list_area>());
    append(ElementsOf<_song_area>());
    append(ElementsOf<_sys_area>());
    append(ElementsOf<_sys_temp_area>());
    return all;
}

}  // namespace prmtest
