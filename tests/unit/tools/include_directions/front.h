// The front end may include every folder.
#include "pack/archive_builder.h"
