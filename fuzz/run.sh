#!/bin/bash
# Runs every fuzz target of a fuzz build (`make fuzz`) for SECONDS each, JOBS
# at a time, on a corpus seeded from the inputs kept in fuzz/regressions/ and
# from the sample disc the build made (the disc's archives are unpacked and
# their files handed to the targets that read them). Corpora live in
# BUILD/corpus/ and grow from run to run; crashing inputs land in
# BUILD/crashes/<target>/. Exits non-zero when any target found a crash.
#
#   fuzz/run.sh BUILD SECONDS JOBS [TARGET...]
set -eu
BUILD=$(cd "$1" && pwd)
SECONDS_EACH=$2
JOBS=$3
shift 3
SRC=$(cd "$(dirname "$0")/.." && pwd)
QVTOOL=$BUILD/qvtool
SEEDS=$BUILD/seeds
MAX_SEED=65536
# Targets write their inputs into disc and flash folders: keep those in memory.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

rm -rf "$SEEDS"
mkdir -p "$SEEDS/disc" "$SEEDS/made" "$BUILD/corpus" "$BUILD/crashes" "$BUILD/logs"
for archive in "$BUILD"/disc/*.rkv; do
    "$QVTOOL" rkv extract "$archive" "$SEEDS/disc/$(basename "$archive" .rkv)" >/dev/null
done
# Formats the sample disc has none of are made from the kept inputs.
for png in "$SRC"/fuzz/regressions/tool_png/*; do
    "$QVTOOL" tpl build "$SEEDS/made/$(basename "$png").tpl" "$png" >/dev/null 2>&1 || true
done
"$QVTOOL" movie build "$SEEDS/made/small.bik" --size=8x4 --frames=3 >/dev/null 2>&1 || true
"$QVTOOL" movie build "$SEEDS/made/alpha.bik" --size=5x3 --frames=2 --alpha >/dev/null 2>&1 || true

# Targets whose input is several files separated by "\n--\n" start from the
# disc's files joined that way: join OUT FILE... (a missing file is an empty part).
join() {
    out=$1
    shift
    mkdir -p "$(dirname "$out")"
    : >"$out"
    first=1
    for f in "$@"; do
        if [ $first -eq 0 ]; then printf '\n--\n' >>"$out"; fi
        first=0
        if [ -f "$f" ]; then cat "$f" >>"$out"; fi
    done
}
D=$SEEDS/disc/Data_WI
T=$SRC/data/sample/Data
for list in "$D"/Banter_*.ini.bni; do
    if [ "$(basename "$list")" = Banter_Actors.ini.bni ]; then continue; fi
    join "$SEEDS/made/banter/$(basename "$list")" "$D/Banter_Actors.ini.bni" "$list"
done
for ui in "$D"/*.ui.bni; do join "$SEEDS/made/ui/$(basename "$ui")" "$ui" /dev/null; done
join "$SEEDS/made/frontend_screens/frontend" "$D/frontend.ui.bni" /dev/null
join "$SEEDS/made/pause_screens/pausemenu" "$D/pausemenu.ui.bni" /dev/null
join "$SEEDS/made/frontend_ui/sample" "$D/levels.ini.bni" "$D/CharSelectData.ini.bni"
join "$SEEDS/made/menu_catalogues/sample" "$T/credits.ini" "$T/Databank.ini" "$T/Cheats.ini" "$T/Combat_Shop.ini"
for pkg in "$D"/*.pkg; do
    join "$SEEDS/made/package/$(basename "$pkg")" "$pkg" "$SEEDS/disc/Bpkdata_WI/$(basename "$pkg" .pkg).bpk"
done
for lv3 in "$T"/*.lv3; do
    if grep -q QVPortalSceneEntityData "$lv3"; then join "$SEEDS/made/chunk/$(basename "$lv3")" "$T/levels.ini" "$lv3"; fi
done
for melee in "$T"/*Melee.ini; do join "$SEEDS/made/fighter/$(basename "$melee")" "$melee" "$T/global.model"; done
join "$SEEDS/made/scene/global" "$T/global.model" "$T/global.lv3"
join "$SEEDS/made/visfx/sample" "$T/VISFX.ini" /dev/null
join "$SEEDS/made/frontend_data/sample" "$D/CharSelectData.ini.bni" /dev/null
for fnb in "$D"/*.FNB; do
    join "$SEEDS/made/font/$(basename "$fnb")" "$fnb" "$D/CourierNew200.fnt" "$T/credits.ini"
done

# The sample files each target reads (globs under the unpacked disc, the
# made files and the text sources).
seeds_of() {
    case $1 in
        rkv | tool_rkv) echo "$BUILD/disc/*.rkv $SEEDS/disc/*/*.bpk" ;;
        bni | tool_bni) echo "$SEEDS/disc/*/*.bni" ;;
        sound) echo "$SEEDS/disc/*/*.sound.bni" ;;
        vibration) echo "$SEEDS/disc/*/Vibration.ini.bni" ;;
        camera) echo "$SEEDS/disc/*/CameraEffects.ini.bni $SEEDS/disc/*/*.lv3.bni" ;;
        controls) echo "$SEEDS/disc/*/controls.ini.bni" ;;
        icon_tags) echo "$SRC/data/sample/*/*.loc.txt" ;;
        actor_template) echo "$SEEDS/disc/*/global.model.bni" ;;
        attack_data) echo "$SEEDS/disc/*/TestMelee.ini.bni" ;;
        jump_splines) echo "$SEEDS/disc/*/JumpSplines.ini.bni" ;;
        frustums) echo "$SEEDS/disc/*/TargetFrustum.ini.bni" ;;
        nodegraph) echo "$SEEDS/disc/*/*.lv3.bni" ;;
        teams) echo "$SEEDS/disc/*/levels.ini.bni" ;;
        grass_types) echo "$SEEDS/disc/*/grass_types.ini.bni" ;;
        water) echo "$SEEDS/disc/*/water.ini.bni" ;;
        loc) echo "$SEEDS/disc/*/*.loc" ;;
        wsb) echo "$SEEDS/disc/*/*.wsb" ;;
        mus) echo "$SEEDS/disc/*/*.mus" ;;
        tpl) echo "$SEEDS/made/*.tpl" ;;
        movie) echo "$SEEDS/made/*.bik" ;;
        tool_ini) echo "$SRC/data/sample/*/*.ini" ;;
        tool_loc) echo "$SRC/data/sample/*/*.loc.txt" ;;
        tool_synth) echo "$SRC/data/sample/*/*.wsb.txt $SRC/data/sample/*/*.mus.txt" ;;
        tool_obj) echo "$SRC/data/sample/*/*.obj $SRC/data/sample/*/*/*/*.obj" ;;
        matid) echo "$SEEDS/disc/*/*lastupdate*.tmp" ;;
        tool_matid) echo "$SRC/data/sample/*/*.matid.txt" ;;
        # Actor and prop types: the global model ini, compiled or in text.
        entity | item | physics | properties | destructable | robots) echo "$SEEDS/disc/*/global.model.bni" ;;
        actor_fx | brains | cover | creation | mount | ranged | hover_boss | sword_boss)
            echo "$SRC/data/sample/*/global.model" ;;
        # Level files: their entities, lines and platforms.
        lines | platforms) echo "$SEEDS/disc/*/*.lv3.bni" ;;
        regions | spawn) echo "$SRC/data/sample/*/*.lv3" ;;
        game_ini) echo "$SEEDS/disc/*/levels.ini.bni $SEEDS/disc/*/music.ini.bni" ;;
        lights) echo "$SEEDS/disc/*/*_lights.ini.bni $SEEDS/disc/*/levelavailability.ini.bni" ;;
        combo) echo "$SEEDS/disc/*/TestCombo.ini.bni" ;;
        slicing) echo "$SRC/data/sample/*/*Slice.ini" ;;
        bbi) echo "$SEEDS/disc/*/*.bbi" ;;
        cgr) echo "$SEEDS/disc/*/*.cgr" ;;
        min) echo "$SEEDS/disc/*/*.min" ;;
        tex) echo "$SEEDS/disc/*/*.tex" ;;
        mst) echo "$SEEDS/disc/*/*.mst" ;;
        script | script_run) echo "$SRC/data/sample/*/*.script" ;;
        tool_glyphs) echo "$SRC/data/sample/*/*.glyphs.txt" ;;
        tool_pkg) echo "$SRC/data/sample/*/*.pkg.txt" ;;
        tool_png) echo "$SRC/data/sample/*/*.png" ;;
        # Several files joined (made above).
        banter | ui | frontend_screens | pause_screens | frontend_ui | menu_catalogues | package | chunk | fighter | scene | \
            visfx | frontend_data | font)
            echo "$SEEDS/made/$1/*" ;;
        *) echo "" ;;
    esac
}

# Longest input tried.
max_len_of() {
    case $1 in
        # Music needs its header and a whole block; the type targets start
        # from the whole global model ini.
        mus | actor_fx | brains | cover | creation | mount | ranged | hover_boss | sword_boss | fighter | scene) echo 524288 ;;
        *) echo $MAX_SEED ;;
    esac
}

if [ $# -eq 0 ]; then
    set -- $(cd "$BUILD/fuzz" && ls fuzz_* | sed 's/^fuzz_//')
fi

run_one() {
    t=$1
    corpus=$BUILD/corpus/$t
    mkdir -p "$corpus" "$BUILD/crashes/$t"
    for f in "$SRC"/fuzz/regressions/"$t"/* $(seeds_of "$t"); do
        [ -f "$f" ] || continue
        [ "$(wc -c <"$f")" -le "$(max_len_of "$t")" ] || continue
        cp "$f" "$corpus/seed-$(basename "$f")"
    done
    dict=""
    [ -f "$SRC/fuzz/dict/$t.dict" ] && dict="-dict=$SRC/fuzz/dict/$t.dict"
    echo "fuzz: $t for ${SECONDS_EACH}s"
    if "$BUILD/fuzz/fuzz_$t" $dict -max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=2048 \
        -max_len="$(max_len_of "$t")" -close_fd_mask=1 -print_final_stats=1 \
        -artifact_prefix="$BUILD/crashes/$t/" "$corpus" >"$BUILD/logs/$t.log" 2>&1; then
        echo "fuzz: $t ok ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$BUILD/logs/$t.log" | grep -o '[0-9]*$') runs)"
    else
        echo "fuzz: $t FOUND A CRASH (log: $BUILD/logs/$t.log)"
    fi
}

for t in "$@"; do echo "$t"; done | {
    running=0
    while read -r t; do
        run_one "$t" &
        running=$((running + 1))
        if [ $running -ge "$JOBS" ]; then
            wait -n 2>/dev/null || wait
            running=$((running - 1))
        fi
    done
    wait
}

# libFuzzer also writes the slowest input it met ("slow-unit-"): not a find.
found=$(find "$BUILD/crashes" -type f ! -name 'slow-unit-*' | sort)
if [ -n "$found" ]; then
    echo "fuzz: crashing inputs (keep each under fuzz/regressions/<target>/ once understood):"
    echo "$found"
    exit 1
fi
echo "fuzz: no crashes"
