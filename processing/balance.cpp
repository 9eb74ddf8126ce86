#include "processing/balance.h"
