// DataSource and DataLink live with the dataset model they observe; this
// header is the name data-aware code includes.
#pragma once

#include "platform/data/DataSet.h"
