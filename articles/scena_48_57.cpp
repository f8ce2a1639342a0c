// SCENA articles 48 to 57: each runs the article page with its own content.
#include "articles/article_page.h"
#include "articles/articles.h"

void scena_article_48() { article_page(scena_articles[47]); }
void scena_article_49() { article_page(scena_articles[48]); }
void scena_article_50() { article_page(scena_articles[49]); }
void scena_article_51() { article_page(scena_articles[50]); }
void scena_article_52() { article_page(scena_articles[51]); }
void scena_article_53() { article_page(scena_articles[52]); }
void scena_article_54() { article_page(scena_articles[53]); }
void scena_article_55() { article_page(scena_articles[54]); }
void scena_article_56() { article_page(scena_articles[55]); }
void scena_article_57() { article_page(scena_articles[56]); }
