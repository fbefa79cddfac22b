// Share flags of the C run time's opens.
#pragma once

#include "wsi/crt_files.h"
