#include "processing/frmniveau.h"
