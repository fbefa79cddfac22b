// The C run time's thread start.
#pragma once

#include "wsi/sync_api.h"
