// The screens learners hold, on which each exercise's page is tried:
// phones and tablets upright and sideways, a Chromebook and a projector.
export const PROFILES = [
  { name: 'a phone upright', width: 390, height: 844, touch: true },
  { name: 'a phone sideways', width: 844, height: 390, touch: true },
  { name: 'a small phone', width: 360, height: 640, touch: true },
  { name: 'a tablet upright', width: 820, height: 1180, touch: true },
  { name: 'a tablet sideways', width: 1180, height: 820, touch: true },
  { name: 'a Chromebook', width: 1366, height: 768, touch: false },
  { name: 'a 1920×1080 screen', width: 1920, height: 1080, touch: false },
];
