// The photo library's records as the back end answers them.

export interface Photo {
  id: string;
  original_name: string;
  file_path: string;
  thumbnail_path: string;
  file_size: number;
  upload_time: string;
  last_selected_time: string | null;
  print_count: number;
  last_print_time: string | null;
  print_score: number | null;
  width: number | null;
  height: number | null;
  format: string;
}

export interface PhotoList {
  photos: Photo[];
  total_count: number;
  total_size: number;
}
