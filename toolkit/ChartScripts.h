// Chart scripts: a dataset, or a single value, turned into HTML that holds
// a drawing area and the script that draws a bar chart, a doughnut (Chart.js)
// or a circular gauge (JustGage). The routines only build text; the caller
// puts it into an HTML frame or a label. Texts from the data reach the
// script JSON-encoded.
#pragma once

#include <string>
#include <string_view>

#include "core/Constants.h"
#include "platform/base/Colors.h"

namespace data {
class DataSet;
}  // namespace data

namespace toolkit {

// A style block and an empty drawing container "ov_" + pId for a gauge.
std::string ov_GraphDefaultStyle(std::string_view pId);

// Bars of one series (pValuesLabel "Vendas": field value1) or two
// ("Produtos;Serviços": value1 and value2) over the rows' "serie" labels.
std::string ov_GraphBars(data::DataSet& pDataSet, std::string_view pID,
                         std::string_view pValuesLabel, bool pStacked, bool pyAxes, bool pxAxes,
                         base::Color pbackgroundColor1, base::Color pborderColor1,
                         base::Color ppointStrokeColor1, base::Color pbackgroundColor2,
                         base::Color pborderColor2, base::Color ppointStrokeColor2);

// A gauge of pValue between pMin and pMax.
std::string ov_GraphCircleGauge(std::string_view pLabel, std::string_view pId, int pValue, int pMin,
                                int pMax, double pWidthScale, int pTimeAnim,
                                base::Color pLevelColor, base::Color pGaugeColor, bool pDonut,
                                bool pPointer, std::string_view pTitle);

// A doughnut of the rows' value1 with their "serie" labels, coloured from
// the palette of pGraphColors; pGraphType only names the elements
// ("pie" or "doughnut" + pID). pValuesLabel, pStacked, pyAxes and pxAxes are
// not used.
std::string ov_GraphPieDoughnut(data::DataSet& pDataSet, std::string_view pID,
                                std::string_view pValuesLabel, core::TOVGraphType pGraphType,
                                core::TOVGraphColor pGraphColors, bool pStacked, bool pyAxes,
                                bool pxAxes, int pAspectRatio, bool pLabels, int pWidth,
                                int pHeight);

}  // namespace toolkit
