#!/usr/bin/env bash
# Makes a demo drive C with sample usage data files whose uses lie within the last 30 days.
set -euo pipefail
build=$1
drive=$2
rm -rf "$drive"
mkdir -p "$drive/KRONALYX"
