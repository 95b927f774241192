# Top-level commands. `make run` and `make test` work on a fresh machine.
JOBS ?= $(shell nproc)
RELEASE_DIR := build
TEST_DIR := build-test
BENCH_DIR := build-bench
FUZZ_DIR := build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 4
FUZZ_TARGETS ?=
# The game's arguments for `make run`. The default plays the strike of "TS1_01" and keeps every
# 30th frame as a picture in out/; docs/runs.md, the catalogue of every documented run, gives the
# RUN_ARGS of each of the others.
RUN_ARGS ?= --frames=900 --input=data/input/strike.txt --screenshot=out --screenshot-every=30 level=TS1_01

.PHONY: all setup release run test test-build bench fuzz clean

all: release

setup:
	@sh scripts/setup

release: setup
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)

# Each run starts on empty flash memory of its own, so that no run depends on what an
# earlier one saved (a --nand=DIR in RUN_ARGS still wins), and with no pictures of an
# earlier run in its --screenshot folder; scripts/run says at the end where its pictures are.
RUN_NAND := $(RELEASE_DIR)/run-nand

run: release
	rm -rf $(RUN_NAND)
	@sh scripts/run ./$(RELEASE_DIR)/game --disc=$(RELEASE_DIR)/disc --nand=$(RUN_NAND) $(RUN_ARGS)

test-build: setup
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON
	cmake --build $(TEST_DIR) -j $(JOBS)

test: test-build
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

bench: setup
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BENCH=ON -DQV_TESTS=OFF
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@for b in $(BENCH_DIR)/bench/bench_*; do echo "== $$b"; $$b; done

# Fuzz targets built with clang and libFuzzer, each run for FUZZ_SECONDS
# (FUZZ_JOBS at a time; FUZZ_TARGETS picks some) on seeds from the sample disc.
fuzz:
	@sh scripts/setup fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_FUZZ=ON -DQV_TESTS=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	bash fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_JOBS) $(FUZZ_TARGETS)

clean:
	rm -rf $(RELEASE_DIR) $(TEST_DIR) $(BENCH_DIR) $(FUZZ_DIR)
