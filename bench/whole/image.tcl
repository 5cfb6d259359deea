# The same picture read as bytes and made a photo image; Tk reads no BMP, so it reads the PPM
# of the same pixels, which like a BMP holds them uncompressed, or for a BMP with alpha the PNG
# of the same pixels and alpha; a GIF it reads as it is. Tk keeps no coded form, so the paint
# compression and the reads of the text have no counterpart here.
package require Tk
wm withdraw .
proc main {argv} {
    lassign $argv n kind dir
    set file [expr {$kind eq "alpha.bmp" ? "in.png" : $kind eq "gif" ? "in.gif" : "in.ppm"}]
    set f [open $dir/$file r]; fconfigure $f -translation binary; set d [read $f]; close $f
    set p [image create photo -data $d]
    puts "[image width $p]x[image height $p]"
}
main $argv
exit 0
