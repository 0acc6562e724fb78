#include "app/AssetRecords.h"

namespace Quellora {

std::vector<TAssetData> AssetLibrary;

int GetAssetIndex(const std::string& id) {
    if (id.empty())
        return -1;
    for (size_t i = 0; i < AssetLibrary.size(); ++i)
        if (AssetLibrary[i].Id == id)
            return static_cast<int>(i);
    return -1;
}

} // namespace Quellora
