// The C run time's low-level file descriptors.
#pragma once

#include "wsi/crt_files.h"
