#!/usr/bin/env bash
# Makes the sample multiplexes of data/multiplexes again: ffmpeg (Debian's,
# with libx264 and flite) makes ten seconds of H.264 pictures and AAC sound
# per service, then make_sample_multiplexes muxes them with the service
# information and a week of programme guide that starts on the given day
# (default: today), into data/multiplexes or the given folder, with the day
# in its "guide-start"; with copies, that many copies of the two multiplexes
# besides (a larger network for benchmarks). Needs a build with the
# make_sample_multiplexes program.
#
#   tools/sample-multiplexes/make-samples.sh [build dir] [YYYY-MM-DD] [output dir] [copies]
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-build/asan}
day=${2:-}
out=${3:-data/multiplexes}
copies=${4:-0}
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
es=$(mktemp -d)
trap 'rm -rf "$es"' EXIT

cmake --build "$build" --target make_sample_multiplexes

# picture <service id> <title> <pattern>
picture() {
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "$3=size=480x270:rate=25" -t 10 \
    -vf "drawtext=fontfile=$font:text='$2':fontsize=30:fontcolor=white:box=1:boxcolor=black@0.6:x=(w-tw)/2:y=h-th-16,drawtext=fontfile=$font:text='%{pts\:hms}':fontsize=18:fontcolor=white:x=12:y=12" \
    -pix_fmt yuv420p -c:v libx264 -profile:v baseline -bf 0 -g 25 -b:v 250k -maxrate 350k -bufsize 350k \
    -x264-params aud=1:repeat-headers=1 -f h264 "$es/$1.h264"
}

# sound <service id> <language> <lavfi source>
sound() {
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "$3" -af "aresample=48000,apad" -t 10 -ac 2 \
    -c:a aac -b:a 48k -f latm "$es/$1-$2.latm"
}

picture 0401 'Orvik HD' testsrc2
sound 0401 por "sine=frequency=440:beep_factor=4"
sound 0401 eng "flite=text='This is the English sound of Orvik H D.':voice=slt"
picture 0402 'Orvik Notícias' smptehdbars
sound 0402 por "sine=frequency=523:beep_factor=2"
sound 0418 por "aevalsrc=0.3*sin(2*PI*330*t)*sin(PI*t):s=48000"
picture 0501 'TV Sul' mandelbrot
sound 0501 por "sine=frequency=392:beep_factor=3"
picture 0502 'Sul Educação' cellauto
sound 0502 por "sine=frequency=587"

mkdir -p "$out"
"$build/bin/make_sample_multiplexes" --copies="$copies" "$es" "$out" $day
echo "${day:-$(date -u -d "-3 hours" +%F)}" > "$out/guide-start"
