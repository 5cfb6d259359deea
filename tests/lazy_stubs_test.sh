#!/bin/sh
# The stubs of the libraries opened when first called, made by the generator for a small library
# of its own and a small archive that calls it: a program linked with them and not with the library
# has not opened it before the first call and has after it; integer, vector and variadic arguments
# and results pass through the first call (which fills the slot) and later ones alike; with the
# library gone the first call stops the program with one line naming it. The compiler and the
# loader judge: the library's own code computes the results.
#   lazy_stubs_test.sh PYTHON GENERATOR RESOLVER.cpp C-COMPILER C++-COMPILER
set -eu
python=$1 generator=$2 resolver=$3 cc=$4 cxx=$5
work=$(mktemp -d "${TMPDIR:-/tmp}/zv-lazy-stubs.XXXXXX")
trap 'rm -rf "$work"' EXIT
cat > "$work/fixture.c" <<'EOF'
#include <stdarg.h>
long zv_fixture_sum(int count, ...)
{
    va_list list;
    va_start(list, count);
    long sum = 0;
    for (int i = 0; i < count; i++)
        sum = sum * 10 + va_arg(list, int);
    va_end(list);
    return sum;
}
double zv_fixture_mean(int count, ...)
{
    va_list list;
    va_start(list, count);
    double sum = 0;
    for (int i = 0; i < count; i++)
        sum += va_arg(list, double);
    va_end(list);
    return sum / count;
}
double zv_fixture_weigh(long a, long b, long c, long d, long e, long f, double x0, double x1, double x2,
                        double x3, double x4, double x5, double x6, float x7, long g)
{
    return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + x0 / 2 + x1 / 4 + x2 / 8 + x3 / 16 + x4 / 32 + x5 / 64 +
           x6 / 128 + x7 / 256 + 1000 * g;
}
EOF
cat > "$work/caller.c" <<'EOF'
#include <stdio.h>
long zv_fixture_sum(int count, ...);
double zv_fixture_mean(int count, ...);
double zv_fixture_weigh(long, long, long, long, long, long, double, double, double, double, double, double,
                        double, float, long);
void zv_call_all(void)
{
    printf("%ld %.4f %.6f\n", zv_fixture_sum(4, 1, 2, 3, 4), zv_fixture_mean(3, 1.5, 2.5, 6.5),
           zv_fixture_weigh(1, 2, 3, 4, 5, 6, 2, 4, 8, 16, 32, 64, 128, 256, 7));
}
EOF
cat > "$work/main.c" <<'EOF'
#include <stdio.h>
#include <string.h>
void zv_call_all(void);
static int Opened(void)
{
    FILE *maps = fopen("/proc/self/maps", "r");
    char line[4096];
    int found = 0;
    while (maps != NULL && fgets(line, sizeof line, maps) != NULL)
        if (strstr(line, "libzvfixture.so") != NULL)
            found = 1;
    if (maps != NULL)
        fclose(maps);
    return found;
}
int main(void)
{
    printf("before %d\n", Opened());
    zv_call_all();
    printf("after %d\n", Opened());
    zv_call_all();
    return 0;
}
EOF
"$cc" -shared -fPIC -Wl,-soname,libzvfixture.so.1 -o "$work/libzvfixture.so.1" "$work/fixture.c"
"$cc" -c -O2 -o "$work/caller.o" "$work/caller.c"
ar rc "$work/libcaller.a" "$work/caller.o"
"$python" "$generator" "$work/stubs.s" --lazy "$work/libzvfixture.so.1" --direct --archives "$work/libcaller.a"
grep -q "zv_fixture_weigh" "$work/stubs.s" || { echo "no stub for a function the archive calls"; exit 1; }
"$cc" -c -o "$work/stubs.o" "$work/stubs.s"
"$cxx" -c -O2 -fno-exceptions -fno-rtti -o "$work/resolver.o" "$resolver"
"$cc" -c -O2 -o "$work/main.o" "$work/main.c"
"$cxx" -o "$work/program" "$work/main.o" "$work/libcaller.a" "$work/stubs.o" "$work/resolver.o" -ldl
if readelf -d "$work/program" | grep -q libzvfixture; then
    echo "the program is linked with the library"; exit 1
fi
expected="before 0
1234 3.5000 7099.000000
after 1
1234 3.5000 7099.000000"
out=$(LD_LIBRARY_PATH="$work" "$work/program")
if [ "$out" != "$expected" ]; then
    echo "with the library:"; echo "$out"; echo "expected:"; echo "$expected"; exit 1
fi
rm "$work/libzvfixture.so.1"
status=0
LD_LIBRARY_PATH="$work" "$work/program" > "$work/out" 2> "$work/err" || status=$?
if [ "$status" -ne 1 ] || [ "$(wc -l < "$work/err")" -ne 1 ] || ! grep -q "cannot load the library libzvfixture.so.1" "$work/err"; then
    echo "without the library: status $status"; cat "$work/err"; exit 1
fi
echo "the library opens at the first call, arguments and results pass through, a missing one is named"
