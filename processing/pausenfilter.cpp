#include "processing/pausenfilter.h"
