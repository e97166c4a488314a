#pragma once
// The view parts of the online import box and of the picture exports: everything the page shows there,
// including the field limits and the site choices, so the page repeats none of them.

#include "core/export/picture_export.h"
#include "core/online/online_import.h"
#include "core/storage/stored_value.h"

namespace quorvel::core {

StoredJson onlineImportPart(const OnlineImport& box);
StoredJson pictureExportPart(const PictureExport& pictures);

}  // namespace quorvel::core
