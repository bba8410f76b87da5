// A later folder and the front end, which the check refuses.
#include "pe/pe_image.h"
#include "cli.h"
