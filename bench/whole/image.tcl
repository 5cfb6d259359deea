# The same picture read as bytes and made a photo image; Tk reads no BMP, so it reads the PPM
# of the same pixels, which like a BMP holds them uncompressed.
package require Tk
wm withdraw .
proc main {argv} {
    lassign $argv n kind dir
    set f [open $dir/in.ppm r]; fconfigure $f -translation binary; set d [read $f]; close $f
    set p [image create photo -data $d]
    puts "[image width $p]x[image height $p]"
}
main $argv
exit 0
