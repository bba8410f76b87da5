// Includes the check lets pass: the own folder, an earlier one, the extractor's src/.
#include "zip/later.h"
#include "base/byte_io.h"
#include "startup/sfx_header.h"
#include <vector>
