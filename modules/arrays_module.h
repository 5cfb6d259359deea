// The Arrays module: keys, the array tests, union and intersection, the extents of numerically
// keyed arrays, matrix product and transposition, and the binary encoding of any value
// ("arrayencode", "arraydecode").
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/exec_context.h"

// Execution errors of the module.
enum : int32_t
{
    kZVExecErrorMatrixMultiply = 305,
    kZVExecErrorTransposeMatrix = 601,
    kZVExecErrorArrayEncodeVersion = 632,
};

void ZVArraysEvalKeys(ZVExecContext &ctxt, ZVArrayRef array, ZVStringRef &r_keys);
void ZVArraysEvalIsAnArray(ZVExecContext &ctxt, ZVValueRef value, bool &r_result);
void ZVArraysEvalIsNotAnArray(ZVExecContext &ctxt, ZVValueRef value, bool &r_result);
void ZVArraysEvalIsAmongTheKeysOf(ZVExecContext &ctxt, ZVNameRef key, ZVArrayRef array, bool &r_result);
void ZVArraysEvalIsNotAmongTheKeysOf(ZVExecContext &ctxt, ZVNameRef key, ZVArrayRef array, bool &r_result);
// The first array (a mutable container, changed in place) with the second's missing keys added,
// or with the keys the second lacks removed.
void ZVArraysExecUnion(ZVExecContext &ctxt, ZVArrayRef &x_target, ZVArrayRef source);
void ZVArraysExecUnionRecursively(ZVExecContext &ctxt, ZVArrayRef &x_target, ZVArrayRef source);
void ZVArraysExecIntersect(ZVExecContext &ctxt, ZVArrayRef &x_target, ZVArrayRef source);
void ZVArraysExecIntersectRecursively(ZVExecContext &ctxt, ZVArrayRef &x_target, ZVArrayRef source);
// One line "min,max" per dimension, or the empty text.
void ZVArraysEvalExtents(ZVExecContext &ctxt, ZVArrayRef array, ZVStringRef &r_extents);
void ZVArraysEvalMatrixMultiply(ZVExecContext &ctxt, ZVArrayRef a, ZVArrayRef b, ZVArrayRef &r_result);
void ZVArraysEvalTransposeMatrix(ZVExecContext &ctxt, ZVArrayRef matrix, ZVArrayRef &r_result);
// The version may be none (the new form).
void ZVArraysEvalArrayEncode(ZVExecContext &ctxt, ZVValueRef value, ZVStringRef version, ZVDataRef &r_data);
void ZVArraysEvalArrayDecode(ZVExecContext &ctxt, ZVDataRef data, ZVValueRef &r_value);

// The matrix form of a full two-dimensional numerically keyed array.
struct ZVMatrix
{
    int32_t rows;
    int32_t first_row;
    int32_t columns;
    int32_t first_column;
    double *cells; // rows x columns, row after row, owned
};
bool ZVArrayToMatrix(ZVExecContext &ctxt, ZVArrayRef array, ZVMatrix &r_matrix);
void ZVMatrixDestroy(ZVMatrix &matrix);
