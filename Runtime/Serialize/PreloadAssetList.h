#pragma once

#include <cstdint>
#include <vector>

// What the second stage of loading the global managers reads of the preload data object
// (ClassID 150) of "globalgamemanagers.assets": the instance IDs of the assets it lists.
class IPreloadAssetList
{
public:
    virtual ~IPreloadAssetList() {}
    virtual void GetPreloadAssets(std::vector<int32_t>& instanceIDs) = 0;
};
