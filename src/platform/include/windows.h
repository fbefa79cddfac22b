// The Windows interface of the stand-in platform: the functions, types and constants this
// system calls, declared here with their Windows names and meanings.
#pragma once

#include "winerror.h"
#include "wsi/types.h"
#include "wsi/base_api.h"
#include "wsi/file_api.h"
#include "wsi/sync_api.h"
#include "wsi/registry_api.h"
#include "wsi/sysinfo_api.h"
#include "wsi/module_api.h"
#include "wsi/process_api.h"
#include "corecrt_wstdio.h"
#include "wsi/crt_files.h"
#include "wsi/crt_text.h"
#include "wincon.h"
#include "winuser.h"
